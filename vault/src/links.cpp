#include "ombrix/vault/links.hpp"

#include <fmt/format.h>

#include <array>

#include "byte_finder.hpp"
#include "case_fold.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

// Whether a link on the line names the file `note`.
bool line_links_to(std::string_view line, const LinkResolver& resolver, LinkResolver::FileId note) {
    size_t from = 0;
    while (true) {
        size_t open = line.find("[[", from);
        if (open == std::string_view::npos) return false;
        size_t close = line.find("]]", open + 2);
        if (close == std::string_view::npos) return false;
        if (resolver.resolve(link_target_of(line.substr(open + 2, close - open - 2))) == note) {
            return true;
        }
        from = close + 2;
    }
}

// The note's name without its extension, which every link naming the note
// holds (by name, by path, with or without extension).
std::string_view name_without_extension(std::string_view rel) {
    size_t slash = rel.rfind('/');
    std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

bool is_word_char(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '_';
}

std::string lower_one(char32_t cp) {
    std::string out;
    detail::append_lower_char(out, cp);
    return out;
}

// The character starting at byte `i`; an invalid byte reads as U+FFFD and
// is one byte long. Moves `i` past it.
char32_t next_char(std::string_view text, size_t& i) {
    size_t start = i;
    auto cp = core::decode_utf8(text, i);
    if (!cp) {
        i = start + 1;
        return 0xFFFD;
    }
    return *cp;
}

// The title prepared for mention tests: its characters and their lower-case
// forms.
struct MentionTitle {
    std::vector<char32_t> chars;
    std::vector<std::string> lowered;

    explicit MentionTitle(std::string_view title) {
        size_t i = 0;
        while (i < title.size()) {
            char32_t cp = next_char(title, i);
            chars.push_back(cp);
            lowered.push_back(lower_one(cp));
        }
    }

    // Whether line character `c` matches title character `k`.
    bool matches(char32_t c, size_t k) const {
        if (c == chars[k]) return true;
        if (c < 0x80) {
            // An ASCII character lower-cases to one ASCII character.
            char32_t a = (c >= 'A' && c <= 'Z') ? c | 0x20 : c;
            return lowered[k].size() == 1 && static_cast<char32_t>(lowered[k][0]) == a;
        }
        // Only the Kelvin sign lower-cases to ASCII ("k"); any other
        // character outside ASCII cannot match an ASCII lower-case form.
        if (lowered[k].size() == 1 && c != 0x212A) return false;
        return lower_one(c) == lowered[k];
    }
};

bool is_ascii_word_byte(char c) {
    return is_word_char(static_cast<unsigned char>(c));
}

// Walks the line once, byte by byte where it can: the markers that matter
// ("[[", "]]", "`") are ASCII and never part of a longer character, so only
// a byte that may begin a match of the title is decoded, and a huge line
// needs no buffer of its own. Positions are the same characters a
// character-by-character walk (invalid bytes one character each) visits.
std::optional<std::pair<size_t, size_t>> find_span(std::string_view line, const MentionTitle& t) {
    const size_t n = t.chars.size();
    if (n < 2) return std::nullopt;
    // Which ASCII bytes match the title's first character.
    std::array<bool, 128> ascii_first{};
    for (unsigned c = 0; c < 128; ++c) ascii_first[c] = t.matches(c, 0);
    // A character outside ASCII can only match an ASCII title character when
    // it is the Kelvin sign (its lead byte 0xE2).
    const bool first_is_ascii = t.chars[0] < 0x80;
    // Answers for the first character outside ASCII, per character seen, so
    // a long line of such text asks the case mapping once per character.
    std::array<std::pair<char32_t, bool>, 512> first_seen{};
    first_seen.fill({0xFFFFFFFF, false});
    auto first_matches = [&](char32_t c) {
        if (c < 0x80) return ascii_first[c];
        auto& slot = first_seen[c % first_seen.size()];
        if (slot.first != c) slot = {c, t.matches(c, 0)};
        return slot.second;
    };
    // The match starting at byte `at`, whose first character matched: its
    // byte range, or nothing.
    auto mention_at = [&](size_t at) -> std::optional<std::pair<size_t, size_t>> {
        size_t i = at;
        next_char(line, i);
        for (size_t k = 1; k < n; ++k) {
            if (i >= line.size()) return std::nullopt;
            if (!t.matches(next_char(line, i), k)) return std::nullopt;
        }
        // Only ASCII characters are word characters, and an ASCII byte is
        // always a character of its own.
        bool left = at == 0 || !is_word_char(t.chars.front()) || !is_ascii_word_byte(line[at - 1]);
        bool right =
            i == line.size() || !is_word_char(t.chars.back()) || !is_ascii_word_byte(line[i]);
        if (!left || !right) return std::nullopt;
        return std::pair{at, i};
    };
    auto pair_at = [&](size_t i, char c) {
        return i + 1 < line.size() && line[i] == c && line[i + 1] == c;
    };
    bool in_link = false;
    bool in_code = false;
    size_t i = 0;
    while (i < line.size()) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            if (pair_at(i, '[')) {
                in_link = true;
                i += 2;
                continue;
            }
            if (in_link && pair_at(i, ']')) {
                in_link = false;
                i += 2;
                continue;
            }
            if (b == '`') {
                in_code = !in_code;
            } else if (!in_link && !in_code && ascii_first[b]) {
                if (auto span = mention_at(i)) return span;
            }
            ++i;
            continue;
        }
        if (first_is_ascii && b != 0xE2) {
            ++i;  // cannot begin a match, and holds no marker
            continue;
        }
        const size_t at = i;
        const char32_t c = next_char(line, i);
        if (!in_link && !in_code && first_matches(c)) {
            if (auto span = mention_at(at)) return span;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<VaultTaskItem> find_backlink_mentions(Vault& vault, const fs::path& note_path) {
    std::vector<VaultTaskItem> out;
    const std::shared_ptr<const LinkResolver> resolver = vault.link_resolver();
    const std::optional<LinkResolver::FileId> self = resolver->file_at(note_path);
    if (!self) return out;
    // A link to the note holds the note's name (letters in any case); notes
    // without it are not walked line by line.
    std::string lowered_buf;
    const std::string lowered(
        detail::lower_for_match(name_without_extension(resolver->relative(*self)), lowered_buf));
    const auto anchor = detail::anchor_for_lowered(lowered);
    // Each part of the notes gathers its own first lines; joined in part
    // order and cut, they are the first lines of the whole walk.
    const detail::NoteParts parts(vault);
    std::vector<std::vector<VaultTaskItem>> found(parts.size());
    parts.run([&](size_t part) {
        std::vector<VaultTaskItem>& lines = found[part];
        parts.for_each_note(part, [&](const FileTreeNode& node, const CachedNoteEntry& entry) {
            std::string_view text = entry.raw();
            // A note that links here has a link body holding the name: the
            // note's few link bodies are tested instead of its whole text.
            const NoteTerms* terms = entry.terms();
            if (terms && terms->link_bodies().empty()) return true;
            const std::string_view holder = terms ? terms->link_bodies() : text;
            if (!anchor.empty() && !anchor.contains(holder)) return true;
            if (node.path == note_path) return true;
            std::string note = detail::note_title(node);
            detail::FrontMatterSkip front;
            bool fenced = false;
            core::for_each_line<core::LineEnds::LfOrCrLf>(
                text, [&](const core::TextLine& text_line) {
                    const std::string_view line = text_line.text;
                    const size_t number = text_line.number;
                    if (front.skip(line, number)) return true;
                    if (detail::is_fence_marker(line, true)) {
                        fenced = !fenced;
                        return true;
                    }
                    if (fenced || !line_links_to(line, *resolver, *self)) return true;
                    // Numbered as the note's editor numbers its body.
                    const std::optional<size_t> shown = entry.body_line(number);
                    if (!shown) return true;
                    lines.push_back(VaultTaskItem{
                        node.path, note, detail::trimmed_cut(line, kBacklinkTextChars), *shown});
                    return lines.size() < kMaxBacklinkLines;
                });
            return lines.size() < kMaxBacklinkLines;
        });
    });
    for (auto& lines : found) {
        for (auto& line : lines) {
            if (out.size() == kMaxBacklinkLines) return out;
            out.push_back(std::move(line));
        }
    }
    return out;
}

std::optional<std::pair<size_t, size_t>> find_unlinked_span_in_line(std::string_view line,
                                                                    std::string_view title) {
    return find_span(line, MentionTitle(title));
}

std::vector<VaultTaskItem> find_unlinked_mentions(Vault& vault, std::string_view title) {
    std::vector<VaultTaskItem> out;
    const std::string_view target = core::trim(title);
    const MentionTitle prepared(target);
    if (prepared.chars.size() < 2) return out;
    const auto anchor = detail::anchor_for_char_fold(target);
    // Each part of the notes gathers its own first mentions; joined in part
    // order and cut, they are the first mentions of the whole walk.
    const detail::NoteParts parts(vault);
    std::vector<std::vector<VaultTaskItem>> found(parts.size());
    parts.run([&](size_t part) {
        std::vector<VaultTaskItem>& lines = found[part];
        parts.for_each_note(part, [&](const FileTreeNode& node, const CachedNoteEntry& entry) {
            std::string_view body = entry.body();
            if (!anchor.empty() && !anchor.contains(body)) return true;
            std::string note = detail::note_title(node);
            if (core::ascii_iequals(note, target)) return true;
            bool fenced = false;
            core::for_each_line<core::LineEnds::LfOrCrLf>(
                body, [&](const core::TextLine& text_line) {
                    const std::string_view line = text_line.text;
                    const size_t number = text_line.number;
                    if (detail::is_fence_marker(line, false)) {
                        fenced = !fenced;
                        return true;
                    }
                    if (fenced || !find_span(line, prepared)) return true;
                    lines.push_back(VaultTaskItem{
                        node.path, note, detail::trimmed_cut(line, kMentionTextChars), number});
                    return lines.size() < kMaxUnlinkedMentions;
                });
            return lines.size() < kMaxUnlinkedMentions;
        });
    });
    for (auto& lines : found) {
        for (auto& line : lines) {
            if (out.size() == kMaxUnlinkedMentions) return out;
            out.push_back(std::move(line));
        }
    }
    return out;
}

core::Result<bool> link_mention_in_note(Vault& vault, const fs::path& note,
                                        std::string_view title) {
    const std::string_view target = core::trim(title);
    const MentionTitle prepared(target);
    if (prepared.chars.size() < 2) return false;
    auto checked = vault.confine(note);
    if (!checked) return core::fail(std::move(checked.error()));
    const fs::path& resolved = *checked;
    // The cached text is shared, not copied; else the file is read.
    std::shared_ptr<const void> owner;
    std::string_view text;
    if (auto hit = vault.cached(resolved)) {
        owner = hit->text_owner();
        text = hit->raw();
    } else {
        auto read = vault.read_raw(resolved);
        if (!read) return core::fail(std::move(read.error()));
        auto held = std::make_shared<const std::string>(std::move(*read));
        text = *held;
        owner = std::move(held);
    }
    ParsedNote parsed = Frontmatter::parse_with_header(text);
    const std::string_view body = parsed.body;
    bool fenced = false;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view piece = body.substr(start, end - start);
        const size_t piece_start = start;
        start = end + 1;
        if (detail::is_fence_marker(piece, false)) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        auto span = find_span(piece, prepared);
        if (!span) continue;
        // The body with the span replaced by the link, built in one piece:
        // joining the lines again gives exactly the body back.
        std::string_view written = piece.substr(span->first, span->second - span->first);
        std::string link = written == target ? fmt::format("[[{}]]", target)
                                             : fmt::format("[[{}|{}]]", target, written);
        std::string content;
        content.reserve(parsed.head.size() + body.size() + link.size());
        content += parsed.head;
        content += body.substr(0, piece_start + span->first);
        content += link;
        content += body.substr(piece_start + span->second);
        if (auto written_ok = vault.write_raw(resolved, content); !written_ok) {
            return core::fail(std::move(written_ok.error())
                                  .context(fmt::format("Failed to update linked mention in {}",
                                                       core::quoted_path(resolved))));
        }
        return true;
    }
    return false;
}

}  // namespace ombrix::vault
