/*
 * Checks how wikilinks are found, created and rewritten, mostly by writing notes into a temporary
 * folder, opening a vault on it and comparing results or file bytes. The search tests compare
 * lists of title, line and text, and the span table calls the line matcher directly with no vault.
 * The rename and move tests depend on an order of calls: take the link resolver, change the entry
 * on disk, then hand over the old resolver with the old and new paths, so that links can be judged
 * by what they named before. The last test runs the same rewrite as separate plan, write and apply
 * steps.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "temp_vault.hpp"

namespace links_test {

using namespace ombrix::vault;
using ombrix::vault::testing::open_vault;
using ombrix::vault::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> texts(const std::vector<VaultTaskItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(fmt::format("{}:{}:{}", i.title, i.line, i.text));
    return out;
}

}  // namespace

TEST(BacklinksTest, LinkFormsThatCount) {
    TempFolder dir;
    dir.write("Note.md", "[[Note]] self link is skipped\n");
    dir.write("a.md",
              "[[Note]]\n"                        // 1
              "x [[note|shown]]\n"                // 2
              "[[Note#Part]] and [[Note]]\n"      // 3: one item per line
              "![[Note]]\n"                       // 4
              "[[dir/Note]]\n"                    // 5: no such folder
              "[[ Note | alias ]]\n"              // 6
              "[[Notes]] [[Other]]\n"             // 7
              "[[Note\n"                          // 8: no closing brackets
              "```\n[[Note]] in code\n```\n"      // 9-11
              "~~~\n[[Note]] in tildes\n~~~\n");  // 12-14
    Vault vault = open_vault(dir);
    auto lines = find_backlink_mentions(vault, dir.path() / "Note.md");
    EXPECT_EQ(texts(lines), (std::vector<std::string>{"a:1:[[Note]]", "a:2:x [[note|shown]]",
                                                      "a:3:[[Note#Part]] and [[Note]]",
                                                      "a:4:![[Note]]", "a:6:[[ Note | alias ]]"}));
    // A path with no file behind it gives an empty list, not an error.
    EXPECT_TRUE(find_backlink_mentions(vault, dir.path() / "Missing.md").empty());
}

TEST(BacklinksTest, SelfSkipIgnoresAsciiCaseAndFrontMatterIsSkipped) {
    TempFolder dir;
    dir.write("NOTE.md", "[[note]]\n");
    dir.write("b.md", "---\nlink: \"[[note]]\"\n---\nbody [[note]]\n");
    dir.write("c.md", "---\n[[note]] never closed\n");
    Vault vault = open_vault(dir);
    EXPECT_EQ(texts(find_backlink_mentions(vault, dir.path() / "NOTE.md")),
              (std::vector<std::string>{"b:1:body [[note]]"}));
}

TEST(BacklinksTest, CapAndCut) {
    TempFolder dir;
    std::string many;
    // Each line has one link and is longer than the cut: the first is 2 + 10 + 1 + 120 = 133
    // bytes. That way 60 hits run into the limit of 50 items, and each text into the limit of 100
    // bytes.
    for (int i = 0; i < 60; ++i)
        many += fmt::format("{} [[Target]] {}\n", i, std::string(120, 'x'));
    dir.write("a.md", many);
    dir.write("Target.md", "");
    Vault vault = open_vault(dir);
    auto lines = find_backlink_mentions(vault, dir.path() / "Target.md");
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[49].line, 50u);
    EXPECT_EQ(lines[0].text.size(), 100u);
    // Chinese titles compare byte for byte.
    dir.write("知识.md", "x");
    dir.write("b.md", "见 [[知识]]\n");
    // Opened after the two new notes were written. The many lines of a.md are still in the folder
    // but name another note, so they add nothing to the result.
    Vault second = open_vault(dir);
    EXPECT_EQ(texts(find_backlink_mentions(second, dir.path() / "知识.md")),
              (std::vector<std::string>{"b:1:见 [[知识]]"}));
}

TEST(UnlinkedSpanTest, Table) {
    using Span = std::optional<std::pair<size_t, size_t>>;
    struct Case {
        const char* line;
        const char* title;
        Span expected;
    };
    // The rows with no span fix the limits: text inside a link or inline code does not count, a
    // letter or underscore touching the title blocks it, and a one-letter title finds nothing even
    // when it is the whole line. A hyphen does not block, and neither do neighbouring Chinese
    // characters, which have no spaces to mark a word's edge.
    const Case cases[] = {
        {"I like delta and `Delta` and [[Delta]]", "Delta", Span({7, 12})},
        {"[[Delta]] `Delta` [[Other|Delta]]", "Delta", std::nullopt},
        {"Deltas are many", "Delta", std::nullopt},
        {"_Delta", "Delta", std::nullopt},
        {"x-Delta.", "Delta", Span({2, 7})},
        {"Delta", "Delta", Span({0, 5})},
        {"D", "D", std::nullopt},
        {"今天学习知识库", "知识", Span({12, 18})},
        {"ÉCOLE today", "école", Span({0, 6})},
        // A title ending in a non-word character may touch a word after it.
        {"see C++x", "C++", Span({4, 7})},
        // Inside inline code a "[[" still opens a link that "]]" closes.
        {"`a [[b]] c` Delta", "Delta", Span({12, 17})},
    };
    // The failure message carries the line and the title, because the loop gives every row the
    // same source position.
    for (const auto& c : cases) {
        EXPECT_EQ(find_unlinked_span_in_line(c.line, c.title), c.expected)
            << "«" << c.line << "» «" << c.title << "»";
    }
}

TEST(UnlinkedMentionsTest, BodyLinesOutsideBacktickFences) {
    TempFolder dir;
    // The note that bears the title mentions itself, and that line is missing from the expected
    // result.
    dir.write("Delta.md", "Delta talks about itself\n");
    dir.write("a.md",
              "---\ntags: [x]\n---\n"
              "first mention of delta\n"        // body line 1
              "```\nDelta in code\n```\n"       // 2-4
              "~~~\nDelta after tildes\n~~~\n"  // 5-7
              "[[Delta]] only\n");              // 8
    Vault vault = open_vault(dir);
    auto items = find_unlinked_mentions(vault, " Delta ");
    EXPECT_EQ(texts(items),
              (std::vector<std::string>{"a:1:first mention of delta", "a:6:Delta after tildes"}));
    // A one-letter title finds nothing, in step with the span table.
    EXPECT_TRUE(find_unlinked_mentions(vault, "D").empty());
}

TEST(UnlinkedMentionsTest, CapAndCut) {
    TempFolder dir;
    std::string many;
    // Each line is 6 + 100 = 106 bytes, over the cut of 72, and 25 lines exceed the limit of 20
    // items. These limits differ from the 50 items and 100 bytes used for backlinks.
    for (int i = 0; i < 25; ++i) many += fmt::format("Gamma {}\n", std::string(100, 'y'));
    dir.write("a.md", many);
    Vault vault = open_vault(dir);
    // No note named "gamma" exists in the folder: the search works from the title text alone.
    auto items = find_unlinked_mentions(vault, "gamma");
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0].text.size(), 72u);
}

TEST(LinkMentionTest, LinksTheFirstMentionKeepingItsCase) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "I like delta and `Delta` and [[Delta]]\nDelta again\n");
    Vault vault = open_vault(dir);
    // One call links one mention. The text found, "delta", differs from the title in case, so it
    // is kept as an alias and the sentence still reads the same.
    auto done = link_mention_in_note(vault, note, "Delta");
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(*done);
    EXPECT_EQ(dir.read("a.md"), "I like [[Delta|delta]] and `Delta` and [[Delta]]\nDelta again\n");
    EXPECT_TRUE(link_mention_in_note(vault, note, "Delta").value());
    EXPECT_EQ(dir.read("a.md"),
              "I like [[Delta|delta]] and `Delta` and [[Delta]]\n[[Delta]] again\n");
    // With only code and links left, the result is a value of false. That is a normal outcome,
    // separate from the error returned when the note cannot be read.
    EXPECT_FALSE(link_mention_in_note(vault, note, "Delta").value());
    EXPECT_FALSE(link_mention_in_note(vault, note, "D").value());
}

TEST(LinkMentionTest, SkipsFencesAndKeepsTheHeader) {
    TempFolder dir;
    fs::path note = dir.write("a.md", "---\ntitle: A\n---\n\n```\nOmega\n```\nOmega\n");
    Vault vault = open_vault(dir);
    EXPECT_TRUE(link_mention_in_note(vault, note, "Omega").value());
    // The header is written as parsed; the blank line after it is dropped.
    std::string text = dir.read("a.md");
    // The first "Omega" stands inside the fence and is passed over, so the link lands on the later
    // one.
    EXPECT_TRUE(text.ends_with("```\nOmega\n```\n[[Omega]]\n")) << text;
    EXPECT_TRUE(text.starts_with("---\n")) << text;
}

TEST(LinkMentionTest, ReadErrorPassesUp) {
    TempFolder dir;
    Vault vault = open_vault(dir);
    // The note does not exist, so the result holds an error rather than false. Callers can tell
    // "nothing to link" from "could not read".
    auto result = link_mention_in_note(vault, vault.root() / "gone.md", "Delta");
    EXPECT_FALSE(result.has_value());
}

// Renames `from` to `to` (names in the vault root) and rewrites the links.
RenamedLinks rename_note(Vault& vault, const char* from, const char* to) {
    // Must be taken before the rename: it still holds the old name, which is what the links in the
    // notes are resolved against. A resolver fetched afterwards would not know the old file.
    const auto before = vault.link_resolver();
    auto renamed = vault.rename_entry(vault.root() / from, to);
    EXPECT_TRUE(renamed.has_value());
    return update_wikilinks_on_rename(vault, *before, vault.root() / from, *renamed);
}

TEST(RenameLinksTest, RewritesTheLinksThatNamedTheNoteOnly) {
    TempFolder dir;
    dir.write("Old.md", "x");
    dir.write("a.md", "[[Old]] ![[old]] [[old|shown]] [[Old#Intro]] [[dir/old]] [[Other]]\n");
    dir.write("b.md", "no links here\n");
    dir.write("c.md", "[[ other ]] [[other |x]]\n");
    dir.write("d.md", "[[unclosed and [[Old]]\n");
    Vault vault = open_vault(dir);
    // Equal text alone cannot show that a file was left alone, since writing the same bytes again
    // would pass. The unchanged write time shows that there was no write.
    auto before_b = fs::last_write_time(vault.root() / "b.md");
    auto before_c = fs::last_write_time(vault.root() / "c.md");
    // The four links are the plain one, the embed, the one with an alias and the one with a
    // heading, all in a.md. Case is ignored when matching, and the new name is written in its own
    // case.
    EXPECT_EQ(rename_note(vault, "Old.md", "New.md"), (RenamedLinks{.notes = 1, .links = 4}));
    // "[[dir/old]]" names no file: it stays.
    EXPECT_EQ(dir.read("a.md"),
              "[[New]] ![[New]] [[New|shown]] [[New#Intro]] [[dir/old]] [[Other]]\n");
    EXPECT_EQ(dir.read("b.md"), "no links here\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "b.md"), before_b);
    // Links to other notes keep every byte, white space included.
    EXPECT_EQ(dir.read("c.md"), "[[ other ]] [[other |x]]\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "c.md"), before_c);
    // "[[unclosed and [[Old]]" is one link body up to the first "]]".
    EXPECT_EQ(dir.read("d.md"), "[[unclosed and [[Old]]\n");
}

// In a table cell the bar before an alias is escaped; the link still names
// the note, and the rename keeps the escape and the cell.
TEST(RenameLinksTest, EscapedBarInATableCellKeepsItsCell) {
    TempFolder dir;
    dir.write("Old.md", "x");
    dir.write("a.md", "| a | b |\n|---|---|\n| [[Old\\|shown]] | [[Old#Intro\\|x]] |\n");
    Vault vault = open_vault(dir);
    // The backslash before the bar is not part of the target: "Old\|shown" still names Old. If the
    // escape were lost, the bar would split the table cell in two.
    EXPECT_EQ(rename_note(vault, "Old.md", "New.md"), (RenamedLinks{.notes = 1, .links = 2}));
    EXPECT_EQ(dir.read("a.md"), "| a | b |\n|---|---|\n| [[New\\|shown]] | [[New#Intro\\|x]] |\n");
}

TEST(RenameLinksTest, CaseOnlyRenameWritesOnlyWhereBytesChange) {
    TempFolder dir;
    dir.write("old.md", "x");
    dir.write("a.md", "[[old]]\n");
    dir.write("b.md", "[[Old]]\n");
    Vault vault = open_vault(dir);
    auto before_b = fs::last_write_time(vault.root() / "b.md");
    // Both notes link to the file, but b.md already spells it "Old". Its rewrite would give the
    // same bytes, so it is neither written nor counted.
    EXPECT_EQ(rename_note(vault, "old.md", "Old.md"), (RenamedLinks{.notes = 1, .links = 1}));
    EXPECT_EQ(dir.read("a.md"), "[[Old]]\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "b.md"), before_b);
}

// A vault with every form of link to the renamed note: afterwards no link
// names the old note, and the only bytes that changed are link targets.
TEST(RenameLinksTest, EveryFormFollowsAndOnlyTargetsChange) {
    TempFolder dir;
    dir.write("notes/Target.md", "# Heading One\n\ntext ^block\n");
    // An attachment whose name begins with the old note's full file name. The link to it must
    // survive, which a plain text replacement would not manage.
    dir.write("Target.md.bak", "not a note\n");
    dir.write("other/Target.md", "a second note of that name\n");
    const std::string forms =
        "---\nrelated: \"[[notes/Target]]\"\n---\n\n"
        "[[notes/Target]] [[notes/Target.md]] [[ notes/Target#Heading One ]]\n"
        "[[notes/Target#^block|see the block]] ![[notes/Target]]\r\n"
        "[[NOTES/target|Shown]] [[other/Target]] [[Target.md.bak]]\n"
        "```\n[[notes/Target]] in code\n```\n";
    dir.write("a.md", forms);
    // A note linking by name: "Target" names notes/Target.md (first in the
    // tree's order) before the rename.
    dir.write("b.md", "by name [[Target]] and [[Target#Heading One|here]]");
    Vault vault = open_vault(dir);
    // Guards the setup: if the bare name resolved to other/Target.md, the links in b.md would
    // belong to the other note and the counts below would mean nothing.
    ASSERT_EQ(vault.link_resolver()->relative(*vault.link_resolver()->resolve("Target")),
              "notes/Target.md");

    const auto before = vault.link_resolver();
    auto renamed = vault.rename_entry(vault.root() / "notes/Target.md", "Goal.md");
    ASSERT_TRUE(renamed.has_value());
    auto done =
        update_wikilinks_on_rename(vault, *before, vault.root() / "notes/Target.md", *renamed);
    // a.md gives eight links: one in the front matter, three on the first body line, two on the
    // next, the one in other case, and the one in the code fence. b.md adds two.
    EXPECT_EQ(done, (RenamedLinks{.notes = 2, .links = 10}));

    const std::string expected =
        "---\nrelated: \"[[notes/Goal]]\"\n---\n\n"
        "[[notes/Goal]] [[notes/Goal.md]] [[ notes/Goal#Heading One ]]\n"
        "[[notes/Goal#^block|see the block]] ![[notes/Goal]]\r\n"
        "[[notes/Goal|Shown]] [[other/Target]] [[Target.md.bak]]\n"
        "```\n[[notes/Goal]] in code\n```\n";
    EXPECT_EQ(dir.read("a.md"), expected);
    EXPECT_EQ(dir.read("b.md"), "by name [[Goal]] and [[Goal#Heading One|here]]");
    // No link names the old note any more.
    for (const char* note : {"a.md", "b.md"}) {
        const std::string text = dir.read(note);
        // The bare forms include the opening brackets and the character after the name, so they do
        // not match the links to other/Target and Target.md.bak, which rightly remain.
        for (const auto& link : {"notes/Target", "notes/target", "[[Target]", "[[Target#"}) {
            EXPECT_EQ(text.find(link), std::string::npos) << note << ": " << link;
        }
    }
    // A byte diff: outside the link targets nothing moved. Taking every
    // target out of both texts leaves the same bytes.
    auto without_targets = [](std::string text) {
        // Copies the text with each link target replaced by a fixed mark. For "a [[x|y]]" the
        // target is found at byte 4, so "a [[" and the mark go out, and copying resumes at byte 5
        // with "|y]]".
        std::string out;
        size_t pos = 0;
        while (true) {
            size_t open = text.find("[[", pos);
            if (open == std::string::npos) break;
            size_t close = text.find("]]", open);
            std::string_view body(text.data() + open + 2, close - open - 2);
            std::string_view target = link_target_of(body);
            // The offset comes from pointer subtraction, so it relies on the target being a view
            // into this same string. The text must not change while the loop runs.
            out.append(text, pos, static_cast<size_t>(target.data() - text.data()) - pos);
            out += "<T>";
            pos = static_cast<size_t>(target.data() - text.data()) + target.size();
        }
        // Adds what follows the last target, or the whole text when it holds no link.
        out.append(text, pos);
        return out;
    };
    EXPECT_EQ(without_targets(dir.read("a.md")), without_targets(forms));
    // The other note of the old name and the attachment keep their links.
    EXPECT_NE(dir.read("a.md").find("[[other/Target]]"), std::string::npos);
}

TEST(RenameLinksTest, NothingForAFileTheResolverDoesNotHold) {
    TempFolder dir;
    dir.write("a.md", "[[Gone]]\n");
    Vault vault = open_vault(dir);
    const auto before = vault.link_resolver();
    // The old path was never in the resolver, so no link can have named it. The result is all
    // zero, and the broken link in a.md is not turned towards the new path.
    EXPECT_EQ(
        update_wikilinks_on_rename(vault, *before, vault.root() / "Gone.md", vault.root() / "a.md"),
        RenamedLinks{});
    EXPECT_EQ(dir.read("a.md"), "[[Gone]]\n");
}

// Moving an entry into another folder: the links that named a moved file by
// its path follow it, the other links keep every byte.
TEST(MoveLinksTest, PathLinksFollowTheMoveAndOtherBytesStay) {
    struct File {
        const char* path;
        const char* text;
    };
    // Paths are relative to the vault root, and `into` is a folder, not the new path of the entry.
    // The keep.md notes make sure the destination exists before the move. `expected` lists just
    // the files to compare afterwards.
    struct Case {
        const char* name;
        std::vector<File> files;
        const char* from;
        const char* into;
        std::vector<File> expected;
        RenamedLinks done;
    };
    // A link changes only when its text stops naming the moved file. A bare [[Target]] finds it in
    // either folder and stays, while a path through the old folder is rewritten. In the first case
    // that makes five: the front matter link, the plain one, the one with an extension, the embed
    // and the one in capitals.
    const std::vector<Case> cases = {
        {"a note into another folder",
         {{"notes/Target.md", "# Intro\n"},
          {"archive/keep.md", "x"},
          {"a.md",
           "---\nup: \"[[notes/Target]]\"\n---\n[[notes/Target]] [[notes/Target.md|shown]] "
           "![[notes/Target#Intro]] [[Target]] [[ NOTES/target ]] [[notes/Other]]\n"},
          {"b.md", "by name only: [[Target]] [[target|t]]\n"}},
         "notes/Target.md",
         "archive",
         {{"a.md",
           "---\nup: \"[[archive/Target]]\"\n---\n[[archive/Target]] [[archive/Target.md|shown]] "
           "![[archive/Target#Intro]] [[Target]] [[ archive/Target ]] [[notes/Other]]\n"},
          {"b.md", "by name only: [[Target]] [[target|t]]\n"}},
         {.notes = 1, .links = 5}},
        {"a folder into another folder",
         {{"notes/sub/B.md", "b"},
          {"notes/A.md", "a"},
          {"archive/keep.md", "x"},
          {"c.md", "[[notes/sub/B]] [[sub/B]] [[B]] [[notes/A]] [[notes/sub/B.md#h|x]]\n"}},
         "notes/sub",
         "archive",
         // "sub/B" still names the note where it went: it stays.
         {{"c.md", "[[archive/sub/B]] [[sub/B]] [[B]] [[notes/A]] [[archive/sub/B.md#h|x]]\n"}},
         {.notes = 1, .links = 2}},
        {"an attachment",
         {{"files/manual.pdf", "%PDF"},
          {"docs/keep.md", "x"},
          {"a.md", "[[files/manual.pdf]] ![[manual.pdf]]\n"}},
         "files/manual.pdf",
         "docs",
         {{"a.md", "[[docs/manual.pdf]] ![[manual.pdf]]\n"}},
         {.notes = 1, .links = 1}},
        {"a name that would now name another note",
         {{"x/Plan.md", "first"},
          {"y/Plan.md", "second"},
          {"z/keep.md", "x"},
          {"a.md", "[[Plan]] [[y/Plan]]\n"}},
         "x/Plan.md",
         "z",
         // After the move "Plan" names y/Plan.md, met first in the tree.
         {{"a.md", "[[z/Plan]] [[y/Plan]]\n"}},
         {.notes = 1, .links = 1}},
        {"into the folder it lies in",
         {{"notes/Target.md", "t"}, {"a.md", "[[notes/Target]]\n"}},
         "notes/Target.md",
         "notes",
         {{"a.md", "[[notes/Target]]\n"}},
         {}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to each failure inside the loop body, which otherwise could not be
        // told apart.
        SCOPED_TRACE(c.name);
        TempFolder dir;
        for (const File& f : c.files) dir.write(f.path, f.text);
        Vault vault = open_vault(dir);
        const auto before = vault.link_resolver();
        auto moved = vault.move_entry(vault.root() / c.from, vault.root() / c.into);
        ASSERT_TRUE(moved.has_value()) << moved.error().full_message();
        // The move returns the entry's new path, which the rewrite takes together with the
        // resolver from before the move.
        EXPECT_EQ(update_wikilinks_on_move(vault, *before, vault.root() / c.from, *moved), c.done);
        for (const File& f : c.expected) EXPECT_EQ(dir.read(f.path), f.text) << f.path;
    }
}
// The notes looked at are found from the links each note holds: links the
// link graph leaves out (front matter, private folders, the note's own
// links, code) are followed all the same, and a note cached without its
// links is read whole.
TEST(RenameLinksTest, LinksAnywhereInAnyNoteFollow) {
    TempFolder dir;
    dir.write("Target.md", "self [[Target#Top]]\n");
    dir.write("fm.md", "---\nup: \"[[Target]]\"\n---\nbody\n");
    dir.write("private/p.md", "[[Target|secret]]\n");
    dir.write("code.md", "```\n![[Target#h]]\n```\n");
    dir.write("rel.md", "[[./Target]] [[/Target.md|x]] [[Target.md]]\n");
    dir.write("table.md", "| a |\n|---|\n| [[Target\\|t]] |\n");
    dir.write("plain.md", "no link to it [[Other]] Target\n");
    dir.write("bare.md", "[[target]]\n");
    Vault vault = open_vault(dir);
    // A note cached without its gathered links.
    auto text = std::make_shared<const std::string>("[[target]]\n");
    // Puts in an entry built by hand, with no list of links. The rename cannot rule this note out
    // from the cache alone and has to look at its text.
    vault.store_cached(vault.root() / "bare.md",
                       CachedNoteEntry(text, std::make_shared<const Frontmatter>(), 0));
    auto before_plain = fs::last_write_time(vault.root() / "plain.md");
    const RenamedLinks done = rename_note(vault, "Target.md", "Goal.md");
    // Seven notes change, the renamed one included. rel.md holds three links and the other six
    // hold one each, which makes nine.
    EXPECT_EQ(done, (RenamedLinks{.notes = 7, .links = 9}));
    // The comparison above passes although its right side lists no paths, so equality leaves
    // `written` out and it needs its own check.
    EXPECT_EQ(done.written.size(), 7u);
    // The note's link to itself is rewritten in the file at its new path.
    EXPECT_EQ(dir.read("Goal.md"), "self [[Goal#Top]]\n");
    EXPECT_EQ(dir.read("fm.md"), "---\nup: \"[[Goal]]\"\n---\nbody\n");
    EXPECT_EQ(dir.read("private/p.md"), "[[Goal|secret]]\n");
    EXPECT_EQ(dir.read("code.md"), "```\n![[Goal#h]]\n```\n");
    // The leading "./" and "/" are dropped when the target is written anew, while an extension
    // that was spelled out is kept.
    EXPECT_EQ(dir.read("rel.md"), "[[Goal]] [[Goal.md|x]] [[Goal.md]]\n");
    EXPECT_EQ(dir.read("table.md"), "| a |\n|---|\n| [[Goal\\|t]] |\n");
    EXPECT_EQ(dir.read("bare.md"), "[[Goal]]\n");
    EXPECT_EQ(dir.read("plain.md"), "no link to it [[Other]] Target\n");
    EXPECT_EQ(fs::last_write_time(vault.root() / "plain.md"), before_plain);
}

// A canvas's file cards follow the file they show: only the path's bytes
// change; text that merely mentions the path, keys elsewhere, encrypted and
// broken canvases stay as they are.
TEST(RenameLinksTest, CanvasFileCardsFollowAndEveryOtherByteStays) {
    TempFolder dir;
    dir.write("Notes/Old.md", "x");
    dir.write("Notes/笔记.md", "y");
    const std::string board =
        "{\n  \"nodes\":[\n    {\"id\":\"a\", \"type\":\"file\", \"file\" : \"Notes/Old.md\","
        " \"x\":1.50,\"y\":0,\"width\":10,\"height\":10, \"meta\":{\"file\":\"Notes/Old.md\"}},\n"
        "    {\"id\":\"b\",\"type\":\"text\",\"text\":\"see Notes/Old.md\",\"x\":0,\"y\":0,"
        "\"width\":1,\"height\":1},\n"
        "    {\"id\":\"c\",\"type\":\"file\",\"file\":\"Notes/\\u7b14\\u8bb0.md\",\"x\":0,\"y\":0,"
        "\"width\":1,\"height\":1}\n  ],\n  \"edges\":[], \"file\":\"Notes/Old.md\"\n}";
    dir.write("Board.canvas", board);
    const std::string locked = "VTGE" + std::string(80, 'z');
    dir.write("Locked.canvas", locked);
    // The node list and the outer object are never closed. The card names the renamed note, but
    // the text does not parse, so the file must stay as it is.
    const std::string broken = "{\"nodes\":[{\"type\":\"file\",\"file\":\"Notes/Old.md\"}";
    dir.write("Broken.canvas", broken);
    Vault vault = open_vault(dir);

    auto before = vault.link_resolver();
    auto renamed = vault.rename_entry(vault.root() / "Notes/Old.md", "New.md");
    ASSERT_TRUE(renamed);
    auto done = update_wikilinks_on_rename(vault, *before, vault.root() / "Notes/Old.md", *renamed);
    // A changed card counts towards `canvases` only. Notes and links stay at zero, yet the canvas
    // path does appear in `written`.
    EXPECT_EQ(done, (RenamedLinks{.canvases = 1}));
    EXPECT_EQ(done.written, std::vector<fs::path>{vault.root() / "Board.canvas"});
    std::string expected = board;
    // The search includes the quotes, 12 + 2 = 14 bytes, and so finds the first node's own "file"
    // value. The copies under "meta" and at the top level come later and keep the old path.
    expected.replace(expected.find("\"Notes/Old.md\""), 14, "\"Notes/New.md\"");
    EXPECT_EQ(dir.read("Board.canvas"), expected);
    EXPECT_EQ(dir.read("Locked.canvas"), locked);
    EXPECT_EQ(dir.read("Broken.canvas"), broken);

    // A folder's files: the escaped path is read as the text it stands for
    // and written as the canvas writer writes it.
    before = vault.link_resolver();
    auto moved = vault.rename_entry(vault.root() / "Notes", "归档");
    ASSERT_TRUE(moved);
    // A renamed folder goes through the move function, because the files inside keep their names
    // and only the folder part of their paths changes.
    done = update_wikilinks_on_move(vault, *before, vault.root() / "Notes", *moved);
    // Two cards change but the count is one: it counts canvas files, not cards.
    EXPECT_EQ(done, (RenamedLinks{.canvases = 1}));
    expected.replace(expected.find("\"Notes/New.md\""), 14, "\"归档/New.md\"");
    // The escaped form is 6 + 12 + 3 bytes plus two quotes, 23 in all. The rewritten path comes
    // out as plain UTF-8, not as escapes.
    expected.replace(expected.find("\"Notes/\\u7b14\\u8bb0.md\""), 23, "\"归档/笔记.md\"");
    EXPECT_EQ(dir.read("Board.canvas"), expected);
}

// A rewrite planned after a rename writes nothing until it is written (so
// the slow part may run elsewhere); a part split out is written on its own;
// applying gives the vault's cache the new text.
TEST(LinkRewriteTest, PlannedWrittenAndAppliedInSteps) {
    TempFolder dir;
    dir.write("Target.md", "# Target\n");
    dir.write("Shown.md", "See [[Target]].\n");
    dir.write("Other.md", "See [[Target|it]].\n");
    dir.write(
        "Board.canvas",
        R"({"nodes":[{"id":"a","type":"file","file":"Target.md","x":0,"y":0,"width":10,"height":10}],"edges":[]})");
    Vault vault = open_vault(dir);
    // Fills the cache with the texts from before the rename, which the check for the old text
    // further down depends on.
    vault.preload_notes();
    const auto before = vault.link_resolver();
    auto renamed = vault.rename_entry(vault.root() / "Target.md", "Aim.md");
    ASSERT_TRUE(renamed.has_value());
    // Takes the shared resolver itself rather than a reference to what it points at, unlike the
    // one-step functions.
    LinkRewrite rest = plan_links_on_rename(vault, before, vault.root() / "Target.md", *renamed);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(dir.read("Other.md"), "See [[Target|it]].\n");

    // The files that match leave `rest`, so each file belongs to one part and is written and
    // counted once.
    LinkRewrite shown =
        rest.split_out([&](const fs::path& p) { return p == vault.root() / "Shown.md"; });
    // Writes this part's files to disk. Other.md stays in `rest` and is still unchanged.
    shown.write();
    EXPECT_EQ(dir.read("Shown.md"), "See [[Aim]].\n");
    EXPECT_EQ(dir.read("Other.md"), "See [[Target|it]].\n");
    // Hands the new texts to the vault and returns the counts for this part alone: one note and no
    // canvas.
    const RenamedLinks first = shown.apply(vault);
    EXPECT_EQ(first.notes, 1u);
    EXPECT_EQ(first.canvases, 0u);

    rest.write();
    EXPECT_EQ(dir.read("Other.md"), "See [[Aim|it]].\n");
    EXPECT_NE(dir.read("Board.canvas").find(R"("file":"Aim.md")"), std::string::npos);
    // Until applied, the cache still holds the text it read.
    auto cached = vault.cached(vault.root() / "Other.md");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->raw(), "See [[Target|it]].\n");
    // Counts Other.md and the board. Shown.md is not counted again, since it was split out before.
    const RenamedLinks second = rest.apply(vault);
    EXPECT_EQ(second.notes, 1u);
    EXPECT_EQ(second.canvases, 1u);
    cached = vault.cached(vault.root() / "Other.md");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->raw(), "See [[Aim|it]].\n");
}

}  // namespace links_test
