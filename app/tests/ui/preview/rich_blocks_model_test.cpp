/*
 * Checks the helpers that turn rich preview blocks into plain data: table text, the kind of an
 * embed, the parts of a note reference, the lines of a transclusion and the file behind an image
 * source. The tests need no window, and most run a table of inputs against expected results. Image
 * lookup takes its disk and vault checks as callbacks, so none of the paths has to exist.
 */
#include <gtest/gtest.h>

#include <set>

#include "ombrix/core/uuid.hpp"
#include "ui/preview/rich_blocks_model.hpp"

namespace rich_blocks_model_test {

using namespace ombrix;
using namespace ombrix::app;
namespace fs = std::filesystem;

namespace {

TEST(RichBlocksModel, TableAsTabSeparatedText) {
    using T = markdown::BlockKind::Table;
    struct Case {
        T table;
        std::string tsv;
    } cases[] = {
        {T{{"a", "b"}, {{"1", "2"}, {"3", "4"}}}, "a\tb\n1\t2\n3\t4"},
        {T{{"a", "b"}, {{"1"}, {"x", "y", "z"}}}, "a\tb\n1\nx\ty\tz"},
        {T{{}, {{"1", "2"}}}, "1\t2"},
        {T{{"h"}, {{}, {"tab\tinside"}}}, "h\n\ntab\tinside"},
        {T{{}, {}}, ""},
    };
    // Rows are written at their own length: {"1"} under a two-cell header gives "1" with no
    // trailing tab, and a third cell is kept. An empty header adds no line, but an empty body row
    // does, hence the double newline after "h".
    for (const auto& c : cases) EXPECT_EQ(table_as_tsv(c.table), c.tsv);
    EXPECT_EQ(table_cell({"a"}, 0), "a");
    // A column past the end of the row gives empty text instead of reading out of range.
    EXPECT_EQ(table_cell({"a"}, 1), "");
}

TEST(RichBlocksModel, EmbedKindBySuffix) {
    struct Case {
        std::string_view src;
        EmbedKind kind;
    } cases[] = {
        {"Roadmap.base", EmbedKind::Base},
        {"flow.canvas", EmbedKind::Canvas},
        {"sketch.draw", EmbedKind::Drawing},
        {"flow.CANVAS", EmbedKind::Note},  // suffix tests keep case
        {"sketch.excalidraw.md", EmbedKind::Note},
        {"a.png", EmbedKind::Image},
        {" photo.JPEG ", EmbedKind::Image},
        {"https://example.org/x.png", EmbedKind::Image},
        {"pic.svg", EmbedKind::Image},
        {"Plan#Goals", EmbedKind::Note},
        {"notes.pdf", EmbedKind::Note},
    };
    // Image suffixes match in any case and after trimming, as " photo.JPEG " shows, while
    // ".CANVAS" does not count as a canvas. Other names, even "notes.pdf", fall through to Note.
    for (const auto& c : cases) EXPECT_EQ(classify_embed(c.src), c.kind) << c.src;
}

TEST(RichBlocksModel, NoteEmbedReferences) {
    struct Case {
        std::string_view src;
        // The expected values are the whole target, the note name and the part after "#". "Plan#"
        // gives an empty last part, which differs from the nullopt of a plain "Plan".
        NoteEmbedRef ref;
    } cases[] = {
        {"Plan", {"Plan", "Plan", std::nullopt}},
        {" Plan.md.md ", {"Plan", "Plan", std::nullopt}},
        {"Plan#Goals", {"Plan#Goals", "Plan", "Goals"}},
        {"Plan #^x1", {"Plan #^x1", "Plan", "^x1"}},
        {"Plan#", {"Plan#", "Plan", ""}},
        {"#Local", {"#Local", "", "Local"}},
    };
    for (const auto& c : cases) EXPECT_EQ(note_embed_ref(c.src), c.ref) << c.src;
}

TEST(RichBlocksModel, TransclusionTextsDropTheBlockMarkerAndBlanks) {
    core::UuidGenerator ids;
    auto block = [&](std::string text) {
        return markdown::Block::create(markdown::BlockKind::Paragraph{}, std::move(text), ids);
    };
    std::vector<markdown::Block> blocks{block("Keep this ^x1"), block("   "), block(" as is ")};
    // These pointers refer into the vector above, so it must not grow after this line.
    std::vector<const markdown::Block*> all{&blocks[0], &blocks[1], &blocks[2]};
    EXPECT_EQ(transclusion_texts(all, std::string("^x1")),
              (std::vector<std::string>{"Keep this", "as is"}));
    // Without a marker the texts keep their outer spaces, while the call with a marker trims them;
    // blank blocks are dropped either way.
    EXPECT_EQ(transclusion_texts(all, std::nullopt),
              (std::vector<std::string>{"Keep this ^x1", " as is "}));
    // A marker that leaves nothing drops the block.
    std::vector<markdown::Block> only{block("^x1")};
    std::vector<const markdown::Block*> one{&only[0]};
    EXPECT_TRUE(transclusion_texts(one, std::string("^x1")).empty());
}

TEST(RichBlocksModel, ImageLookupOrderAndConfinement) {
    const fs::path root = "/vault";
    // The unnormalised "/vault/../outside/x.png" is listed so that the existence check passes for
    // "../outside/x.png" from the root, leaving the refusal to the inside check.
    std::set<fs::path> on_disk{
        "/vault/notes/images/a.png", "/vault/images/a.png", "/vault/images/b.png",
        "/vault/deep/folder/C.PNG",  "/outside/x.png",      "/vault/../outside/x.png"};
    std::vector<fs::path> files{"/vault/images/a.png", "/vault/images/b.png",
                                "/vault/notes/images/a.png", "/vault/deep/folder/C.PNG"};
    ImageLookup lookup{
        .root = root,
        .note_folder = fs::path("/vault/notes"),
        .files = files,
        .exists = [&](const fs::path& p) { return on_disk.contains(p); },
        .inside =
            [&](const fs::path& p) { return p.lexically_normal().string().starts_with("/vault/"); },
    };
    struct Case {
        std::string_view src;
        std::optional<fs::path> found;
    } cases[] = {
        {"images/a.png", fs::path("/vault/notes/images/a.png")},  // beside the note first
        {"images/b.png", fs::path("/vault/images/b.png")},        // then the vault root
        {"c.png", fs::path("/vault/deep/folder/C.PNG")},          // then by name, any case
        {"folder/c.png", std::nullopt},                           // names only in that search
        {"/vault/images/b.png", fs::path("/vault/images/b.png")},
        {"/outside/x.png", std::nullopt},  // outside the vault
        {"../outside/x.png", std::nullopt},
        {"https://example.org/x.png", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_image_path(c.src, lookup), c.found) << c.src;
    // With no note folder the same source skips the first step and finds the copy under the vault
    // root.
    lookup.note_folder.reset();
    EXPECT_EQ(resolve_image_path("images/a.png", lookup), fs::path("/vault/images/a.png"));
}

}  // namespace
}  // namespace rich_blocks_model_test
