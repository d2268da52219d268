#include "ombrix/vault/search.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "byte_finder.hpp"
#include "case_fold.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/tree_file_names.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

using detail::ByteFinder;

bool is_word_char(char32_t cp) {
    return cp == '_' || core::is_alphanumeric(cp);
}

bool left_edge_ok(std::string_view hay, size_t pos) {
    if (pos == 0) return true;
    size_t p = pos;
    auto cp = core::decode_utf8_before(hay, p);
    return !cp || !is_word_char(*cp);
}

bool right_edge_ok(std::string_view hay, size_t end) {
    if (end >= hay.size()) return true;
    size_t p = end;
    auto cp = core::decode_utf8(hay, p);
    return !cp || !is_word_char(*cp);
}

bool contains_match(std::string_view hay, std::string_view needle, bool whole_word) {
    if (needle.empty()) return true;
    if (!whole_word) return hay.find(needle) != std::string_view::npos;
    size_t from = 0;
    while (from <= hay.size()) {
        size_t pos = hay.find(needle, from);
        if (pos == std::string_view::npos) return false;
        size_t end = pos + needle.size();
        if (left_edge_ok(hay, pos) && right_edge_ok(hay, end)) return true;
        from = end;
    }
    return false;
}

// The query prepared once for many texts.
class Matcher {
public:
    Matcher(std::string_view query, SearchOptions options) : options_(options) {
        if (options.case_sensitive) {
            needle_.assign(query);
        } else {
            std::string buf;
            needle_.assign(detail::lower_for_match(query, buf));
            if (!needle_.empty() && is_ascii(needle_)) {
                folded_ = ByteFinder::ascii_fold(needle_);
                ascii_fold_ = true;
            }
        }
        if (options.case_sensitive) exact_ = ByteFinder::exact(needle_);
    }

    const std::string& needle() const { return needle_; }

    // A finder whose hits every matching text holds, for texts of the given
    // kind (ASCII or not); null when there is none to narrow by.
    const ByteFinder* narrowing(bool ascii_text) const {
        if (needle_.empty() || needle_.find('\0') != std::string::npos) return nullptr;
        if (options_.case_sensitive) return &exact_;
        if (ascii_fold_ && ascii_text) return &folded_;
        return nullptr;
    }

    bool matches(std::string_view text) const {
        if (needle_.empty()) return true;
        if (ascii_fold_ && is_ascii(text)) return matches_ascii(text);
        std::string_view hay = options_.case_sensitive ? text : detail::lower_for_match(text, buf_);
        return contains_match(hay, needle_, options_.whole_word);
    }

private:
    static bool is_ascii(std::string_view text) {
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        }
        return true;
    }

    // ASCII text lower-cases byte for byte, so the folded needle is found
    // in the text itself and the word edges are the text's own bytes.
    bool matches_ascii(std::string_view text) const {
        size_t from = 0;
        while (auto hit = folded_.find(text, from)) {
            size_t end = hit->pos + needle_.size();
            if (!options_.whole_word) return true;
            if (left_edge_ok(text, hit->pos) && right_edge_ok(text, end)) return true;
            from = end;
        }
        return false;
    }

    SearchOptions options_;
    std::string needle_;
    detail::ByteFinder folded_;
    detail::ByteFinder exact_;
    bool ascii_fold_ = false;
    mutable std::string buf_;
};

// Finds the lines of one text that the matcher accepts, in order. Only lines
// that hold the anchor (or one of the characters the anchor watches for)
// are matched in full; `emit(line, number)` returns false to stop.
class LineScanner {
public:
    LineScanner(const Matcher& matcher, bool case_sensitive) : matcher_(matcher) {
        const std::string& needle = matcher.needle();
        impossible_ = needle.find('\n') != std::string::npos;
        anchor_ = case_sensitive ? ByteFinder::exact(needle) : detail::anchor_for_lowered(needle);
        // Without an anchor the needle is made of non-ASCII cased letters,
        // which only a line with a non-ASCII byte can hold.
        for (char c : needle) {
            if (static_cast<unsigned char>(c) < 0x80) needs_non_ascii_ = false;
        }
    }

    // Lines as core::for_each_line<LineEnds::LfOrCrLf> cuts them, but found
    // from the anchor's hits outward, so lines without a hit are never cut.
    template <typename Emit>
    void scan(std::string_view text, Emit&& emit) const {
        if (impossible_) return;
        if (anchor_.empty()) {
            scan_all(text, 0, 1, emit);
            return;
        }
        const char* s = text.data();
        size_t pos = 0;
        size_t counted_pos = 0;
        size_t counted_lines = 0;
        auto number_at = [&](size_t line_start) {
            counted_lines += static_cast<size_t>(std::count(s + counted_pos, s + line_start, '\n'));
            counted_pos = line_start;
            return counted_lines + 1;
        };
        while (pos < text.size()) {
            auto hit = anchor_.find(text, pos);
            if (!hit) return;
            size_t line_start = pos;
            if (hit->pos > pos) {
                const void* nl = ::memrchr(s + pos, '\n', hit->pos - pos);
                if (nl) line_start = static_cast<size_t>(static_cast<const char*>(nl) - s) + 1;
            }
            if (hit->special) {
                scan_all(text, line_start, number_at(line_start), emit);
                return;
            }
            const void* nl = std::memchr(s + hit->pos, '\n', text.size() - hit->pos);
            size_t line_end =
                nl ? static_cast<size_t>(static_cast<const char*>(nl) - s) : text.size();
            size_t cut = line_end;
            if (nl && cut > line_start && s[cut - 1] == '\r') --cut;
            std::string_view line = text.substr(line_start, cut - line_start);
            if (matcher_.matches(line)) {
                if (!emit(line, number_at(line_start))) return;
            }
            if (!nl) return;
            pos = line_end + 1;
        }
    }

private:
    template <typename Emit>
    void scan_all(std::string_view text, size_t start, size_t first_number, Emit& emit) const {
        core::for_each_line<core::LineEnds::LfOrCrLf>(
            text.substr(start), [&](const core::TextLine& text_line) {
                const std::string_view line = text_line.text;
                if (needs_non_ascii_ && !has_non_ascii(line)) return true;
                if (!matcher_.matches(line)) return true;
                return emit(line, first_number + text_line.number - 1);
            });
    }

    static bool has_non_ascii(std::string_view line) {
        for (char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        }
        return false;
    }

    const Matcher& matcher_;
    ByteFinder anchor_;
    bool impossible_ = false;
    bool needs_non_ascii_ = true;
};

// Files whose lines are searched.
bool has_searchable_text(NodeType type) {
    return type == NodeType::Markdown || type == NodeType::Canvas || type == NodeType::Drawing ||
           type == NodeType::Base;
}

// "Starts with the folder, component by component". A folder path in
// normal form is compared as a string prefix ending at a separator; any
// other form goes through the component-wise helper.
class Scope {
public:
    explicit Scope(fs::path folder) : folder_(std::move(folder)) {
        std::string text = folder_.native();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        fast_ = !text.empty() && text.front() == '/' &&
                fs::path(text).lexically_normal().native() == text;
        prefix_ = std::move(text);
    }

    bool contains(const fs::path& path) const {
        if (!fast_) return core::path_starts_with(path, folder_);
        const std::string& p = path.native();
        if (prefix_ == "/") return !p.empty() && p.front() == '/';
        if (!p.starts_with(prefix_)) return false;
        return p.size() == prefix_.size() || p[prefix_.size()] == '/';
    }

private:
    fs::path folder_;
    std::string prefix_;
    bool fast_ = false;
};

// The files whose name or relative path may match: those where the
// matcher's narrowing finder hits in the names' one text, and every file
// the finder cannot speak for. Each candidate is then matched in full.
// The finder runs only as far as the walk gets, so a query whose first 80
// hits come early reads no further into the names.
class NameCandidates {
public:
    NameCandidates(const TreeFileNames& names, const Matcher& matcher)
        : names_(names),
          ascii_finder_(matcher.narrowing(true)),
          finds_other_(matcher.narrowing(false) != nullptr) {}

    // Whether file `i` may match; asked for increasing `i`.
    bool maybe(size_t i) {
        if (!ascii_finder_) return true;
        if (!finds_other_ && !names_.files()[i].ascii) return true;
        while (!done_ && (!found_ || next_ < i)) find_next();
        return found_ && next_ == i;
    }

private:
    void find_next() {
        const auto& files = names_.files();
        const std::string& text = names_.text();
        auto hit = from_ < text.size() ? ascii_finder_->find(text, from_) : std::nullopt;
        if (!hit) {
            done_ = true;
            found_ = false;
            return;
        }
        next_ = names_.file_at(hit->pos);
        found_ = true;
        from_ = next_ + 1 < files.size() ? files[next_ + 1].name_at : text.size();
    }

    const TreeFileNames& names_;
    const ByteFinder* ascii_finder_;
    bool finds_other_;
    size_t from_ = 0;  // where the finder looks next in the names' text
    size_t next_ = 0;  // the file of the last hit, when `found_`
    bool found_ = false;
    bool done_ = false;
};

SearchHit file_hit(const FileTreeNode& node, std::string_view rel, std::string preview) {
    SearchHit hit;
    hit.path = node.path;
    hit.rel_path = std::string(rel);
    hit.title = node.name;
    hit.preview = std::move(preview);
    hit.is_file_match = true;
    hit.node_type = node.node_type;
    return hit;
}

// The walks below gather one hit past the cap, to tell whether there are
// more than the list shows.
constexpr size_t kGatheredHits = kMaxSearchHits + 1;

// The listing of the empty query: the first files of the tree in walk
// order (within the scope), read straight from the tree. Nothing vault-wide
// is built for it, so the window's first listing costs no more than the
// files it shows.
std::vector<SearchHit> first_files(const FileTreeNode& root, const std::optional<Scope>& scope) {
    std::vector<SearchHit> out;
    detail::for_each_file(root, [&](const FileTreeNode& node) {
        if (scope && !scope->contains(node.path)) return true;
        const std::string& raw_rel = node.rel_path.native();
        std::string rel = core::is_valid_utf8(raw_rel) ? raw_rel : core::to_valid_utf8(raw_rel);
        std::string preview = rel;
        out.push_back(file_hit(node, rel, std::move(preview)));
        return out.size() < kGatheredHits;
    });
    return out;
}

SearchResults cut_to_cap(std::vector<SearchHit> hits) {
    SearchResults results{std::move(hits), false};
    if (results.hits.size() > kMaxSearchHits) {
        results.hits.resize(kMaxSearchHits);
        results.more = true;
    }
    return results;
}

SearchHit hit_of(const TreeFileNames& names, const TreeFileNames::File& file) {
    SearchHit hit;
    hit.path = fs::path(std::string(names.path(file)));
    hit.rel_path = std::string(names.rel(file));
    hit.title = std::string(names.name(file));
    hit.node_type = file.node_type;
    return hit;
}

// A Markdown note's text as `Vault::read_cached_note` reads a note of the
// tree, without storing it anywhere: the whole file, UTF-8 checked.
std::optional<CachedNoteEntry> read_note_aside(std::string_view path) {
    auto text = core::read_file_utf8(fs::path(std::string(path)));
    if (!text) return std::nullopt;
    return CachedNoteEntry::from_text(std::move(*text));
}

}  // namespace

bool text_matches_query(std::string_view text, std::string_view query, SearchOptions options) {
    if (query.empty()) return true;
    return Matcher(query, options).matches(text);
}

std::vector<SearchHit> search_vault(Vault& vault, std::string_view query,
                                    std::optional<std::string_view> folder) {
    return search_vault_with_options(vault, query, folder, SearchOptions{});
}

std::vector<SearchHit> search_vault_with_options(Vault& vault, std::string_view query,
                                                 std::optional<std::string_view> folder,
                                                 SearchOptions options) {
    return search_vault_results(vault, query, folder, options).hits;
}

SearchResults search_vault_results(Vault& vault, std::string_view query,
                                   std::optional<std::string_view> folder, SearchOptions options) {
    std::optional<fs::path> scope;
    if (folder) scope = search_scope_of(vault, *folder);
    if (core::trim(query).empty()) {
        std::optional<Scope> within;
        if (scope) within.emplace(std::move(*scope));
        return cut_to_cap(first_files(vault.tree(), within));
    }
    SnapshotSearch search(SearchSnapshot::of(vault), query, std::move(scope), options);
    while (!search.step(SIZE_MAX)) {}
    return search.results();
}

SearchSnapshot SearchSnapshot::of(const Vault& vault) {
    return SearchSnapshot{vault.file_names_in_tree_order(), vault.cached_notes_in_tree_order()};
}

fs::path search_scope_of(const Vault& vault, std::string_view folder) {
    fs::path resolved = vault.resolve_path(fs::path(std::string(folder)));
    std::error_code ec;
    fs::path canonical = fs::canonical(resolved, ec);
    return ec ? resolved : canonical;
}

// What one search keeps between its steps.
struct SnapshotSearch::State {
    State(SearchSnapshot snap, std::string_view q, std::optional<fs::path> folder,
          SearchOptions opts)
        : snapshot(std::move(snap)),
          query(core::trim(q)),
          options(opts),
          matcher(query, opts),
          scanner(matcher, opts.case_sensitive),
          candidates(*snapshot.names, matcher) {
        if (folder) scope.emplace(std::move(*folder));
    }

    SearchSnapshot snapshot;
    std::string query;
    SearchOptions options;
    std::optional<Scope> scope;
    const Matcher matcher;
    const LineScanner scanner;
    NameCandidates candidates;
    size_t next = 0;       // the next file of the walk
    size_t next_note = 0;  // its position among the notes, when it is one
    bool done = false;
    std::vector<SearchHit> file_hits;
    std::vector<SearchHit> line_hits;

    // The listing of the empty query: the first files of the walk (within
    // the scope), one past the cap to tell whether there are more.
    void list_files() {
        const TreeFileNames& names = *snapshot.names;
        for (const TreeFileNames::File& file : names.files()) {
            const std::string_view path = names.path(file);
            if (scope && !scope->contains(fs::path(std::string(path)))) continue;
            SearchHit hit = hit_of(names, file);
            hit.preview = hit.rel_path;
            hit.is_file_match = true;
            file_hits.push_back(std::move(hit));
            if (file_hits.size() >= kGatheredHits) break;
        }
        done = true;
    }

    // The file hit and the line hits of file `i`; false once nothing found
    // later can reach the list.
    bool search_file(size_t i) {
        const TreeFileNames& names = *snapshot.names;
        const TreeFileNames::File& file = names.files()[i];
        // The notes list holds the Markdown files of the same walk, in order.
        const bool note = file.node_type == NodeType::Markdown;
        const size_t note_at = note ? next_note++ : 0;
        if (scope && !scope->contains(fs::path(std::string(names.path(file))))) return true;
        const std::string_view rel = names.rel(file);
        if (candidates.maybe(i) && (matcher.matches(names.name(file)) || matcher.matches(rel))) {
            SearchHit hit = hit_of(names, file);
            hit.preview = fmt::format("文件匹配: {}", rel);
            hit.is_file_match = true;
            file_hits.push_back(std::move(hit));
            // Nothing found later can reach the first 80 entries.
            if (file_hits.size() >= kGatheredHits) return false;
        }
        // Once a line hit past the list is in, later line hits fall behind
        // and are cut from the result: the files need not be read.
        if (options.names_only || !has_searchable_text(file.node_type) ||
            line_hits.size() >= kGatheredHits) {
            return true;
        }
        std::optional<CachedNoteEntry> read;
        std::string disk_text;
        std::string_view text;
        // A note's lines are numbered from its body, as its editor shows
        // them; a line of its front matter has no number.
        size_t header_lines = 0;
        if (note) {
            const auto& notes = *snapshot.notes;
            const CachedNoteEntry* entry = nullptr;
            if (note_at < notes.size() && notes[note_at].entry) {
                entry = &*notes[note_at].entry;
            } else {
                read = read_note_aside(names.path(file));
                if (read) entry = &*read;
            }
            if (!entry) return true;
            text = entry->raw();
            header_lines = entry->header_lines();
        } else {
            auto file_text = core::read_file_utf8(fs::path(std::string(names.path(file))));
            if (!file_text) return true;
            disk_text = std::move(*file_text);
            text = disk_text;
        }
        size_t from_file = 0;
        scanner.scan(text, [&](std::string_view line, size_t number) {
            SearchHit hit = hit_of(names, file);
            if (number > header_lines) hit.line = number - header_lines;
            hit.preview = detail::trimmed_cut(line, kSearchPreviewChars);
            hit.is_file_match = false;
            line_hits.push_back(std::move(hit));
            ++from_file;
            return from_file < kMaxLineHitsPerFile && line_hits.size() < kGatheredHits;
        });
        return true;
    }
};

SnapshotSearch::SnapshotSearch(SearchSnapshot snapshot, std::string_view query,
                               std::optional<fs::path> scope, SearchOptions options)
    : state_(std::make_unique<State>(std::move(snapshot), query, std::move(scope), options)) {}

SnapshotSearch::~SnapshotSearch() = default;

bool SnapshotSearch::step(size_t files, const std::stop_token& stop) {
    State& s = *state_;
    if (s.done) return true;
    if (s.query.empty()) {
        s.list_files();
        return true;
    }
    const size_t count = s.snapshot.names->files().size();
    for (size_t looked = 0; looked < files && s.next < count; ++looked) {
        if (looked % 64 == 63 && stop.stop_requested()) return false;
        if (!s.search_file(s.next++)) {
            s.done = true;
            return true;
        }
    }
    if (s.next >= count) s.done = true;
    return s.done;
}

bool SnapshotSearch::done() const {
    return state_->done;
}

SearchResults SnapshotSearch::results() const {
    const State& s = *state_;
    std::vector<SearchHit> out = s.file_hits;
    for (const SearchHit& hit : s.line_hits) {
        if (out.size() >= kGatheredHits) break;
        out.push_back(hit);
    }
    return cut_to_cap(std::move(out));
}

}  // namespace ombrix::vault
