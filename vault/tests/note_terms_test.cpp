/*
 * Checks how tags and link bodies are drawn from a note's text, first on plain strings and then
 * through a vault. The string tests call NoteTerms::of with a text, the offset where the body
 * starts and the header's tags, and compare the whole ordered result. The vault test takes the
 * query results while the cached notes carry terms, swaps in entries without terms, and expects
 * the same answers again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/vault/links.hpp"
#include "ombrix/vault/note_terms.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace note_terms_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;

namespace {

std::vector<std::string> tags_of(std::string_view text, size_t body_offset,
                                 const std::vector<std::string>& header = {}) {
    // The callback gets a view of each tag, so the tags are copied into strings of their own
    // before they are compared.
    std::vector<std::string> out;
    NoteTerms::of(text, body_offset, header).for_each_tag([&](std::string_view tag) {
        out.emplace_back(tag);
    });
    return out;
}

// The note's entry as the cache holds it, but without terms: the queries
// then read its text.
CachedNoteEntry without_terms(const CachedNoteEntry& entry) {
    // The body is the tail of the raw text, so the difference of the two sizes is the offset where
    // it starts. The new entry shares the text's owner, while the front matter is copied.
    return CachedNoteEntry(entry.text_owner(), entry.raw(),
                           std::make_shared<const Frontmatter>(entry.frontmatter()),
                           entry.raw().size() - entry.body().size());
}

}  // namespace

TEST(NoteTermsTest, EachTagOnceHeaderFirstThenTheBody) {
    const std::string text =
        "---\ntags: [head]\n---\n#one x#not #two, #one\n#知识 (#paren) #head\n";
    // The header writes its tag as "[head]" without a "#", so the first "#one" is the start of the
    // body.
    const size_t body = text.find("#one");
    // Header tags are trimmed and lose their leading "#", so " #head " gives "head" and "##" gives
    // nothing. "Head" stays as a second tag because case counts. In the body, "x#not" and
    // "(#paren)" are no tags, the comma ends "two", and the later "#head" was already given by the
    // header.
    EXPECT_EQ(tags_of(text, body, {" #head ", "##", "Head"}),
              (std::vector<std::string>{"head", "Head", "one", "two", "知识"}));
    // The header's text is not read for inline tags.
    EXPECT_EQ(tags_of("#a\n#b\n", 3), (std::vector<std::string>{"b"}));
    // A body offset past the end reads no body.
    EXPECT_TRUE(tags_of(text, text.size() + 5).empty());
}

TEST(NoteTermsTest, ManyTagsKeepFirstAppearanceOrderAndEachOnce) {
    // Notes of a few tags and of more than a short list holds: each tag once,
    // in the order it first appears, header tags before the body's.
    auto numbered = [](int from, int to, const char* prefix) {
        std::vector<std::string> out;
        // The range is half open: numbered(15, 17, "t") gives t15 and t16.
        for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    };
    auto body_of = [](const std::vector<std::string>& tags) {
        std::string body;
        // The space after each tag ends it; without it "#t1#t2" would run together.
        for (const std::string& tag : tags) body += "#" + tag + " ";
        return body;
    };
    // The first list is taken by value, so first40 is still whole when it serves as the expected
    // result too.
    auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto first40 = numbered(0, 40, "t");
    struct Case {
        const char* what;
        std::vector<std::string> header;
        std::string body;
        std::vector<std::string> expected;
    } cases[] = {
        {"repeats of early tags after many new ones",
         {},
         body_of(joined(first40, first40)),
         first40},
        {"a repeat of the last tag before the switch to a set",
         {},
         body_of(joined(numbered(0, 16, "t"), numbered(15, 17, "t"))),
         numbered(0, 17, "t")},
        {"header tags repeated in the body", numbered(0, 20, "h"),
         body_of(joined(numbered(10, 30, "h"), numbered(0, 5, "b"))),
         joined(numbered(0, 30, "h"), numbered(0, 5, "b"))},
        {"case matters, empty header tags skipped",
         {"", "##A", "a"},
         body_of(joined(numbered(0, 20, "A"), {"a", "A0", "b"})),
         joined(joined({"A", "a"}, numbered(0, 20, "A")), {"b"})},
    };
    // In the second case the body holds t0 to t15, then t15 again, then t16, so the repeat comes
    // right after sixteen different tags and 17 remain. In the third, h10 to h19 are dropped as
    // repeats of the header, which leaves h0 to h29 and then b0 to b4.
    for (const Case& c : cases) {
        EXPECT_EQ(tags_of(c.body, 0, c.header), c.expected) << c.what;
    }
}

TEST(NoteTermsTest, LinkBodiesAsALineReadsThem) {
    struct Case {
        const char* text;
        const char* bodies;
    } cases[] = {
        {"no links here\n", ""},
        {"[[A]] and [[B|shown]]\n", "A\nB|shown\n"},
        {"[[open only\n]] closes on another line\n", ""},
        {"[[a [[b]] c]]\n", "a [[b\n"},
        {"---\nup: \"[[Meta]]\"\n---\n```\n[[Code]]\n```\n", "Meta\nCode\n"},
        {"[[x]]\r\n[[y]]", "x\ny\n"},
        {"[[]] [[", "\n"},
    };
    // Each body is followed by a line end, so "[[]]" gives a bare "\n" while an unclosed "[["
    // gives nothing. A body runs from the first "[[" to the next "]]", which is why "[[a [[b]]
    // c]]" gives "a [[b". Links in front matter and code fences are listed here; leaving them out
    // is up to the backlink query, as the next test shows.
    for (const auto& c : cases) {
        EXPECT_EQ(NoteTerms::of(c.text, 0, {}).link_bodies(), c.bodies) << c.text;
    }
}

TEST(NoteTermsTest, CachedNotesCarryTermsAndQueriesAgreeWithoutThem) {
    TempFolder dir;
    dir.write("Target.md", "# Target\n");
    dir.write("a.md",
              "---\ntags: [idea]\nsee: \"[[Target]]\"\n---\n#idea #zeta\nSee [[Target]] here.\n"
              "```\n[[Target]] #in_code\n```\n");
    dir.write("b.md", "#zeta [[Other]] and [[target#Part|t]]\n");
    Vault vault = open_vault(dir);
    const auto tags = collect_tag_counts(vault);
    const auto backlinks = find_backlink_mentions(vault, vault.root() / "Target.md");
    ASSERT_FALSE(tags.empty());
    // Not the links in the front matter or the code fence; lines counted
    // from the body's first line.
    ASSERT_EQ(backlinks.size(), 2u);
    EXPECT_EQ(backlinks[0].line, 2u);
    EXPECT_EQ(backlinks[1].line, 1u);

    for (const char* rel : {"a.md", "b.md"}) {
        auto entry = vault.cached(vault.root() / rel);
        ASSERT_TRUE(entry) << rel;
        ASSERT_NE(entry->terms(), nullptr) << rel;
        vault.store_cached(vault.root() / rel, without_terms(*entry));
        // Without this check the comparisons below could pass by reading the stored terms a second
        // time.
        ASSERT_EQ(vault.cached(vault.root() / rel)->terms(), nullptr);
    }
    EXPECT_EQ(collect_tag_counts(vault), tags);
    EXPECT_EQ(find_backlink_mentions(vault, vault.root() / "Target.md"), backlinks);
}
}  // namespace note_terms_test
