/*
 * Checks how pasted text is sorted into kinds and how pasted image bytes are stored below a root
 * folder. Classification works on strings alone, while the saving tests write real files into a
 * temporary folder. A successful save returns a path relative to the root, which can be read back
 * or turned into an embed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ombrix/canvas/canvas_paste.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace canvas_paste_test {

using namespace ombrix::canvas;
namespace fs = std::filesystem;

TEST(CanvasPasteTest, Classification) {
    // The value is the trimmed input, except for the doubled embed, which is unwrapped to its
    // inner path. Near misses fall back to Text: an upper-case extension, a single embed, a URL
    // with no host or with a space, and JSON without "nodes".
    struct Case {
        const char* text;
        PasteKind kind;
        const char* value;
    } cases[] = {
        {"  word \n", PasteKind::Text, "word"},
        {" \t ", PasteKind::Text, ""},
        {"pics/a.png", PasteKind::Image, "pics/a.png"},
        {"pics/a.PNG", PasteKind::Text, "pics/a.PNG"},
        {"pics/a.gif", PasteKind::Text, "pics/a.gif"},
        {"![[![[assets/Pasted_Image_5.png]]]]", PasteKind::Image, "assets/Pasted_Image_5.png"},
        {"![[pics/a.png]]", PasteKind::Text, "![[pics/a.png]]"},
        {"[[Plan]]", PasteKind::WikiLink, "[[Plan]]"},
        {"https://example.org/a?b=1", PasteKind::Url, "https://example.org/a?b=1"},
        {"https://", PasteKind::Text, "https://"},
        {"http://a b", PasteKind::Text, "http://a b"},
        {R"( {"nodes": []} )", PasteKind::CanvasFragment, R"({"nodes": []})"},
        {R"({"edges": []})", PasteKind::Text, R"({"edges": []})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(classify_canvas_paste(c.text), (PasteClass{c.kind, c.value}));
    }
}

namespace {

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened reads as an
// empty string.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(CanvasPasteTest, SavedImagesNeverReplaceAFile) {
    ombrix::testing::TempFolder dir;
    const fs::path root = dir.path();
    // The extension loses its dot and is lower-cased. The second save has the same number, 42, so
    // its name gets " 1" and the first file keeps its content.
    auto first = save_pasted_canvas_image(root, ".PNG", "one", 42);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(*first, "assets/Pasted_Image_42.png");
    auto second = save_pasted_canvas_image(root, "png", "two", 42);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "assets/Pasted_Image_42 1.png");
    EXPECT_EQ(read_all(root / *first), "one");
    EXPECT_EQ(read_all(root / *second), "two");
    // An empty extension becomes png, and a negative number is raised to 0.
    EXPECT_EQ(*save_pasted_canvas_image(root, "", "x", -5), "assets/Pasted_Image_0.png");
    EXPECT_EQ(pasted_image_embed(*first), "![[assets/Pasted_Image_42.png]]");
}

TEST(CanvasPasteTest, AFailedWriteSaysWhy) {
    ombrix::testing::TempFolder dir;
    const fs::path root = dir.path();
    // A file where the attachment folder should be.
    std::ofstream(root / "assets") << "not a folder";
    // The blocking file is already closed here, because the temporary stream ends with its
    // statement. The save must report the failure and leave that file's content alone.
    auto saved = save_pasted_canvas_image(root, "png", "bytes", 1);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message().find("粘贴图片保存失败"), std::string::npos);
    EXPECT_EQ(read_all(root / "assets"), "not a folder");

    auto bad_ext = save_pasted_canvas_image(root, "../x", "bytes", 1);
    EXPECT_FALSE(bad_ext);
}
}  // namespace canvas_paste_test
