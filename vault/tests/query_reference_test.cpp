/*
 * Compares the vault's note reader and queries with simpler ways of getting the same answer. Notes
 * read into a NoteArena must match notes read into strings, down to the error for files that can't
 * be read. Search is held against a plain version of its rules that reads the files itself, and
 * the other queries against a vault whose notes are held in separate strings. A generated vault
 * with awkward line ends, scripts and empty notes feeds these comparisons. The last test covers
 * which notes a preload may put in the cache.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "note_arena.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/frontmatter.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/search.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "temp_vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault::query_reference_test {
namespace {

// The note a link by this name opens.
std::filesystem::path note_named(const Vault& vault, std::string_view name) {
    auto resolver = vault.link_resolver();
    auto file = resolver->resolve(name);
    // A name that resolves to nothing gives an empty path.
    return file ? resolver->path(*file) : std::filesystem::path();
}

using testing::open_vault;
using testing::TempFolder;

// --- Reading a note into the arena -------------------------------------

// What the string reader makes of a file: its text and front matter, or its
// error.
struct Read {
    bool ok = false;
    std::string text;
    Frontmatter frontmatter;
    std::string body;
    // Set to a fixed value from the start, so that two successful reads compare equal.
    core::ErrorKind kind{};
    std::string message;

    friend bool operator==(const Read&, const Read&) = default;
};

Read outcome(const core::Result<CachedNoteEntry>& entry) {
    Read out;
    if (!entry) {
        // A failed read keeps only its error; the text fields stay empty, so two failures are
        // equal when kind and message agree.
        out.kind = entry.error().kind();
        out.message = entry.error().full_message();
        return out;
    }
    out.ok = true;
    // Copied out of the entry, so a Read does not depend on the entry that it came from.
    out.text = std::string(entry->raw());
    out.frontmatter = entry->frontmatter();
    out.body = std::string(entry->body());
    return out;
}

Read string_reader(const fs::path& path) {
    auto text = core::read_file_utf8(path);
    // A read error is wrapped in the same result type as a parsed note, so both readers are
    // reported through outcome().
    if (!text) return outcome(core::Result<CachedNoteEntry>(core::fail(std::move(text.error()))));
    return outcome(CachedNoteEntry::from_text(std::move(*text)));
}

TEST(NoteArena, ReadsEveryFileAsTheStringReaderDoes) {
    TempFolder dir;
    // Ten bytes over the arena's largest text; "exact.md" below sits right at the limit, so both
    // sides of it are read.
    const std::string big(detail::NoteArena::kLargestText + 10, 'x');
    struct Case {
        const char* name;
        std::string content;
    };
    // The text with a NUL byte is given its length of 4, since a string made from the bare literal
    // would stop after "a". "no-end.md" opens front matter that is never closed.
    const std::vector<Case> cases = {
        {"plain.md", "# Title\n\nbody\n"},
        {"front.md", "---\r\ntags: [a, b]\r\ntitle: 知识\r\n---\r\nbody line\r\n"},
        {"no-end.md", "---\ntags: [a]\nno closing line"},
        {"empty.md", ""},
        {"bad.md", std::string("valid then \xff\xfe invalid")},
        {"nul.md", std::string("a\0b\n", 4)},
        {"big.md", big},
        {"exact.md", std::string(detail::NoteArena::kLargestText, 'y')},
    };
    for (const auto& c : cases) dir.write(c.name, c.content);
    fs::create_directories(dir.path() / "folder.md");
    // A blocking open of a pipe for reading waits for a writer, so a reader that opened it without
    // checking the file type could hang here.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.md").c_str(), 0600), 0);

    detail::NoteArena arena;
    std::vector<std::string> names = {"folder.md", "pipe.md", "missing.md"};
    for (const auto& c : cases) names.emplace_back(c.name);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const fs::path path = dir.path() / name;
        const Read expected = string_reader(path);
        // For the folder, the pipe and the missing file this compares the error's kind and
        // message, not just the fact that both failed.
        EXPECT_EQ(outcome(detail::read_note_into(arena, path)), expected);
    }
    // Equal outcomes alone would also pass if both readers were wrong in the same way, so one
    // failure and one success are pinned down. A text too big for the arena must still be read.
    EXPECT_FALSE(outcome(detail::read_note_into(arena, dir.path() / "bad.md")).ok);
    EXPECT_TRUE(outcome(detail::read_note_into(arena, dir.path() / "big.md")).ok);
}

// Texts fill several blocks; every text stays whole and its own, and stays
// alive after the arena that placed it is gone.
TEST(NoteArena, TextsAcrossBlocksStayApartAndOutliveTheArena) {
    TempFolder dir;
    std::vector<std::string> texts;
    for (size_t i = 0; i < 700; ++i) {
        // 700 × ~12 KiB: more than the first block holds.
        std::string text = fmt::format("---\ntags: [t{}]\n---\n", i);
        // Length and letter change from note to note, so a text that was shifted, cut or
        // overwritten by its neighbour would not compare equal.
        text += std::string(12000 + i % 97, static_cast<char>('a' + i % 26));
        text += fmt::format("\nend {}\n", i);
        dir.write(fmt::format("n{}.md", i), text);
        texts.push_back(std::move(text));
    }
    std::vector<CachedNoteEntry> entries;
    {
        // The inner scope destroys the arena before a single text is checked, so the entries must
        // keep the memory they point into alive themselves.
        detail::NoteArena arena;
        for (size_t i = 0; i < texts.size(); ++i) {
            auto entry = detail::read_note_into(arena, dir.path() / fmt::format("n{}.md", i));
            ASSERT_TRUE(entry) << entry.error().full_message();
            entries.push_back(std::move(*entry));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(entries[i].raw(), texts[i]) << i;
        EXPECT_EQ(entries[i].frontmatter().tags, std::vector<std::string>{fmt::format("t{}", i)});
    }
}

// --- Every query against the old way of holding texts and a reference ---

struct QueryResults {
    // One list of hits per pair of option set and query, in the order run_queries makes them. With
    // 14 queries, query 2 under option set 1 is at 1 * 14 + 2 = 16.
    std::vector<std::vector<SearchHit>> searches;
    std::vector<VaultTaskItem> backlinks;
    std::vector<VaultTaskItem> unlinked;
    std::vector<TagCount> tags;
    std::vector<VaultTaskItem> tasks;

    friend bool operator==(const QueryResults&, const QueryResults&) = default;
};

const std::vector<std::string>& queries() {
    // The Kelvin sign's bytes stand in a literal of their own because a hex escape takes in as
    // many hex digits as follow, and the "e" of "elvin" is one. The query of two spaces is empty
    // once trimmed and lists the files. "quokkaphant" occurs nowhere in the generated vault until
    // a test writes it.
    static const std::vector<std::string> list = {
        "common",
        "quokkaphant",
        "Note",
        "NOTE 1",
        "链接",
        "kelvin",
        "\xe2\x84\xaa"
        "elvin",
        "ß",
        "#tag1",
        "[[",
        "x",
        "line\r",
        "  ",
        "the end",
    };
    return list;
}

const std::vector<SearchOptions>& option_sets() {
    // Each option is tried alone next to the defaults; combinations are not covered.
    static const std::vector<SearchOptions> list = {
        {},
        {.case_sensitive = true},
        {.whole_word = true},
        {.names_only = true},
    };
    return list;
}

QueryResults run_queries(Vault& vault) {
    QueryResults out;
    for (const auto& options : option_sets()) {
        for (const auto& query : queries()) {
            out.searches.push_back(search_vault_with_options(vault, query, std::nullopt, options));
        }
    }
    // The target is looked up in the vault being queried, so resolving the name is part of what is
    // compared.
    out.backlinks = find_backlink_mentions(vault, note_named(vault, "Note 005"));
    out.unlinked = find_unlinked_mentions(vault, "Note 005");
    out.tags = collect_tag_counts(vault);
    out.tasks = find_open_tasks(vault);
    return out;
}

// Front matter, CRLF lines, fences, tags, tasks, mixed scripts, the Kelvin
// sign, notes with no line end, empty notes, long lines and other files
// whose text is searched.
void write_vault(const TempFolder& dir, size_t notes) {
    // Features are spread by remainders so that they meet in varying mixes. Note 45, for example,
    // has CRLF ends (45 % 7 is 3) and also gets the Kelvin line (45 % 9 is 0), which ends in a
    // plain "\n", so it holds both kinds of line end.
    for (size_t i = 0; i < notes; ++i) {
        std::string text;
        const char* end = i % 7 == 3 ? "\r\n" : "\n";
        if (i % 4 == 0) text += fmt::format("---{0}tags: [front{1}]{0}---{0}", end, i % 3);
        // With 240 notes, 7 shares no factor with the count, so no two notes link to the same one.
        // Note 035 is the one whose common line links to Note 005, as 35 * 7 = 245 and 245 % 240 =
        // 5.
        text += fmt::format("# Note {:03}{}{}A common line with [[Note {:03}]] and #tag{}.{}", i,
                            end, end, (i * 7) % notes, i % 5, end);
        if (i % 3 == 0) text += fmt::format("- [ ] task to do{0}- [x] task done{0}", end);
        if (i % 5 == 0) text += fmt::format("Note 005 is mentioned here, 链接 too.{}", end);
        if (i % 6 == 0) text += fmt::format("```{0}[[Note 005]] inside #fenced{0}```{0}", end);
        if (i % 9 == 0)
            text +=
                "The \xe2\x84\xaa"
                "elvin sign and STRASSE and Straße\n";
        // The word that could match comes after 3000 other letters. The letters after "quokka"
        // keep the line from matching "quokkaphant".
        if (i % 11 == 0) text += std::string(3000, 'w') + " quokka" + std::string(40, 'q') + "\n";
        if (i % 13 == 0) text += "x";  // no line end
        // Comes last so that it wins over whatever was added above; notes 0, 29, 58 and so on are
        // written empty.
        if (i % 29 == 0) text.clear();
        dir.write(fmt::format("f{}/Note {:03}.md", i % 4, i), text);
    }
    dir.write("data.txt", "common text outside the notes\n");
    dir.write("Board.canvas", "{\"nodes\":[{\"text\":\"a common card, Note 005\"}]}\n");
    dir.write("链接 folder/Kelvin note.md", "names only\n");
}

// The search as its rules read: file hits first (name or path relative to
// the root), then up to 3 matching lines per file in walk order, 80 in all.
std::vector<SearchHit> reference_search(Vault& vault, std::string_view query,
                                        SearchOptions options) {
    // A query that is blank after trimming matches each file with its relative path as the
    // preview, and no text is read.
    const std::string_view q = core::trim(query);
    std::vector<SearchHit> files;
    std::vector<SearchHit> lines;
    for (const FileTreeNode& node : vault.collect_files()) {
        const std::string& raw_rel = node.rel_path.native();
        // A path that is not valid UTF-8 is repaired before it is matched or shown, while the
        // hit's path keeps the real one.
        const std::string rel =
            core::is_valid_utf8(raw_rel) ? raw_rel : core::to_valid_utf8(raw_rel);
        SearchHit file;
        file.path = node.path;
        file.rel_path = rel;
        file.title = node.name;
        file.is_file_match = true;
        file.node_type = node.node_type;
        if (q.empty()) {
            file.preview = rel;
            files.push_back(file);
            continue;
        }
        // A file that matches by name is still searched below, so it can give a file hit and line
        // hits as well.
        if (text_matches_query(node.name, q, options) || text_matches_query(rel, q, options)) {
            file.preview = fmt::format("文件匹配: {}", rel);
            files.push_back(file);
        }
        const bool searched =
            node.node_type == NodeType::Markdown || node.node_type == NodeType::Canvas ||
            node.node_type == NodeType::Drawing || node.node_type == NodeType::Base;
        if (options.names_only || !searched) continue;
        auto text = core::read_file_utf8(node.path);
        // A file that can't be read gives no line hits, but a hit on its name has already been
        // recorded and stays.
        if (!text) continue;
        // A note's lines count from the first line of its body.
        size_t header_lines = 0;
        if (node.node_type == NodeType::Markdown) {
            const std::string_view body = Frontmatter::parse_with_header(*text).body;
            const std::string_view head(text->data(), text->size() - body.size());
            header_lines = static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
            if (!head.empty() && head.back() != '\n') ++header_lines;
        }
        size_t from_file = 0;
        core::for_each_line<core::LineEnds::LfOrCrLf>(*text, [&](const core::TextLine& line) {
            // Returning false ends the walk over this file once it has given its share of hits.
            if (from_file == kMaxLineHitsPerFile) return false;
            if (!text_matches_query(line.text, q, options)) return true;
            SearchHit hit;
            // A match inside the front matter is still a hit, but has no line in the body, so its
            // line keeps the default value.
            if (line.number > header_lines) hit.line = line.number - header_lines;
            hit.path = node.path;
            hit.rel_path = rel;
            hit.title = node.name;
            hit.preview = detail::trimmed_cut(line.text, kSearchPreviewChars);
            hit.node_type = node.node_type;
            lines.push_back(std::move(hit));
            ++from_file;
            return true;
        });
    }
    std::vector<SearchHit> out = std::move(files);
    for (auto& hit : lines) out.push_back(std::move(hit));
    // The cut comes after joining, so file hits push out line hits. For "Note" the 240 generated
    // notes match by name and fill the 80 places, leaving none for lines.
    if (out.size() > kMaxSearchHits) out.resize(kMaxSearchHits);
    return out;
}

TEST(QueryReference, SearchAgreesWithAPlainReadingOfItsRules) {
    TempFolder dir;
    write_vault(dir, 240);
    // Not preloaded, so its searches start with an empty note cache. The reference uses this vault
    // only for its list of files and reads the texts from disk itself.
    Vault cold = open_vault(dir);
    Vault warm = open_vault(dir);
    warm.preload_notes();
    size_t with_hits = 0;
    for (const auto& options : option_sets()) {
        for (const auto& query : queries()) {
            SCOPED_TRACE(fmt::format("\"{}\" case {} word {} names {}", query,
                                     options.case_sensitive, options.whole_word,
                                     options.names_only));
            const auto expected = reference_search(cold, query, options);
            EXPECT_EQ(search_vault_with_options(cold, query, std::nullopt, options), expected);
            EXPECT_EQ(search_vault_with_options(warm, query, std::nullopt, options), expected);
            if (!expected.empty()) ++with_hits;
        }
    }
    // Two empty lists also compare equal, so more than 24 of the 56 combinations must find
    // something for the agreement to mean much.
    EXPECT_GT(with_hits, option_sets().size() * 6);
}

// The same queries over notes whose texts lie in the arena (preloaded, or
// read one by one on the way) and over notes each held in a string of its
// own, as a write stores them.
TEST(QueryReference, EveryQueryTheSameWhereverTheTextsLie) {
    TempFolder dir;
    write_vault(dir, 240);
    Vault in_strings = open_vault(dir);
    // Puts a string-backed entry in the cache for each Markdown note before the first query, so
    // that the queries find those instead of reading the files. The lambda returns a bool, so it
    // can use EXPECT_TRUE but not ASSERT_TRUE.
    detail::for_each_file(in_strings.tree(), [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Markdown) return true;
        auto text = core::read_file_utf8(node.path);
        EXPECT_TRUE(text) << node.path;
        if (text) in_strings.store_cached(node.path, CachedNoteEntry::from_text(std::move(*text)));
        return true;
    });
    const QueryResults expected = run_queries(in_strings);
    // Guards against agreement on nothing: each query must find something in the generated vault.
    ASSERT_FALSE(expected.backlinks.empty());
    ASSERT_FALSE(expected.unlinked.empty());
    ASSERT_FALSE(expected.tags.empty());
    ASSERT_FALSE(expected.tasks.empty());

    Vault preloaded = open_vault(dir);
    // The vault has 240 numbered notes and the Kelvin note, so this fails if a large part of them
    // was not preloaded.
    EXPECT_GT(preloaded.preload_notes(), 200u);
    EXPECT_EQ(run_queries(preloaded), expected);

    Vault one_by_one = open_vault(dir);
    EXPECT_EQ(run_queries(one_by_one), expected);  // read into the arena on the way
    EXPECT_EQ(run_queries(one_by_one), expected);  // then from the cache

    // A note rewritten through the vault leaves the arena for a string of
    // its own; the old text is no longer seen.
    const fs::path note = dir.path() / "f1/Note 005.md";
    ASSERT_TRUE(preloaded.write_raw(note, "quokkaphant #fresh\n"));
    // Both vaults share the folder on disk, but each has its own cache. Without this write the
    // reference vault would still answer from the old text.
    ASSERT_TRUE(in_strings.write_raw(note, "quokkaphant #fresh\n"));
    EXPECT_EQ(run_queries(preloaded), run_queries(in_strings));
}

}  // namespace
}  // namespace ombrix::vault::query_reference_test

namespace ombrix::vault::query_reference_test {
namespace {

// Filling the cache leaves what is cached as it is and never caches an
// encrypted note; with no encrypted note every other note is read.
TEST(Preload, KeepsCachedEntriesAndSkipsEncryptedNotes) {
    TempFolder dir;
    for (int i = 0; i < 300; ++i) dir.write(fmt::format("d{}/n{}.md", i % 3, i), "plain\n");
    Vault plain = open_vault(dir);
    EXPECT_EQ(plain.preload_notes(), 300u);
    // The first call cached all 300 notes, so nothing is left to read.
    EXPECT_EQ(plain.preload_notes(), 0u);

    Vault vault = open_vault(dir);
    const fs::path kept = dir.path() / "d0/n0.md";
    // Differs from the "plain\n" on disk, so the checks below can tell whether the preload
    // replaced the entry.
    vault.store_cached(kept, CachedNoteEntry::from_text("held in the cache\n"));
    const fs::path secret = dir.path() / "d1/n1.md";
    ASSERT_TRUE(vault.encrypt_note_file(secret, "pw"));
    ASSERT_TRUE(vault.is_in_encrypted_set(secret));
    // Encrypting may have left an entry behind; once it is dropped, the note can only be in the
    // cache again if the preload put it there.
    vault.drop_cached(secret);
    // Of 300 notes, one is already cached and one is encrypted, which leaves 298 to read.
    EXPECT_EQ(vault.preload_notes(), 298u);
    ASSERT_TRUE(vault.cached(kept));
    EXPECT_EQ(vault.cached(kept)->raw(), "held in the cache\n");
    EXPECT_FALSE(vault.cached(secret));
    // The 298 notes read now and the one stored by hand; the encrypted note is not among them.
    EXPECT_EQ(vault.cache_size(), 299u);
}

}  // namespace
}  // namespace ombrix::vault::query_reference_test
