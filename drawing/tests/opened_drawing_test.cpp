/*
 * Checks that opening text which isn't a readable drawing can never lead to overwriting it.
 * open_drawing_text decides the access, and drawing_save_text then gives either the text to store
 * or an error. Refused text is tried in memory and with real files, and blank or valid text must
 * stay editable and savable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ombrix/drawing/opened_drawing.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace opened_drawing_test {

namespace {

using namespace ombrix::drawing;
namespace fs = std::filesystem;

// Reads bytes unchanged, so "\r\n" survives for the comparisons. A missing file reads as empty.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Valid JSON with all the required keys, so only the spelling of the tool can cause the refusal.
const std::string kPenLowerCase =
    R"({"shapes": [{"tool": "pen", "points": [[1, 2]], "color": 1, "stroke_width": 3}]})";

TEST(OpenedDrawingTest, UnreadableTextOpensReadOnlyAndRefusesToSave) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view reason_part;
    };
    const Case cases[] = {
        {"not json", "just some words", "Invalid JSON"},
        {"tool spelled pen", kPenLowerCase, "unknown tool \"pen\""},
        {"excalidraw markdown", read_file(fs::path(OMBRIX_TEST_DATA_DIR) / "sketch.excalidraw.md"),
         "Invalid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty text would count as a blank drawing and open as editable, so a missing data file
        // must stop the test here.
        ASSERT_FALSE(c.text.empty());
        OpenedDrawing drawing = open_drawing_text(c.text);
        EXPECT_EQ(drawing.access, DrawingAccess::ReadOnly);
        EXPECT_TRUE(drawing.document.shapes.empty());
        EXPECT_NE(drawing.notice.find("只读"), std::string::npos);
        EXPECT_NE(drawing.notice.find(c.reason_part), std::string::npos) << drawing.notice;
        EXPECT_NE(drawing.notice.find(drawing.reason), std::string::npos);
        EXPECT_NE(drawing.reason.find(c.reason_part), std::string::npos) << drawing.reason;
        // A stroke drawn on the sheet stays in memory; saving is refused.
        drawing.document.shapes.push_back(DrawShape{.points = {{1.0f, 1.0f}, {5.0f, 5.0f}}});
        auto saved = drawing_save_text(drawing);
        ASSERT_FALSE(saved.has_value());
        // The save error repeats the notice given on opening, reason included, so both places tell
        // the user the same thing.
        EXPECT_EQ(saved.error().message(), drawing.notice);
        EXPECT_EQ(saved.error().kind(), ombrix::core::ErrorKind::Invalid);
    }
}

TEST(OpenedDrawingTest, FixtureFilesStayByteForByte) {
    ombrix::testing::TempFolder dir;
    const std::string excalidraw =
        read_file(fs::path(OMBRIX_TEST_DATA_DIR) / "sketch.excalidraw.md");
    const fs::path files[] = {dir.write("Sketch.excalidraw.md", excalidraw),
                              dir.write("broken.draw", kPenLowerCase),
                              dir.write("notes.draw", "not a drawing\r\n")};
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        // Taken from the disk and not from the literals above, so the later comparison is between
        // two reads of the same file.
        const std::string before = read_file(path);
        // What the board and window do on every change: take the save text
        // and write it only when there is one.
        OpenedDrawing drawing = open_drawing_text(before);
        drawing.document.shapes.push_back(DrawShape{.points = {{0.0f, 0.0f}, {9.0f, 9.0f}}});
        // Constructing the ofstream already truncates the file, so it may happen only once there
        // is text to write.
        if (auto text = drawing_save_text(drawing)) std::ofstream(path, std::ios::binary) << *text;
        EXPECT_EQ(read_file(path), before);
    }
}

TEST(OpenedDrawingTest, DrawingsAndBlankTextAreEditable) {
    OpenedDrawing blank = open_drawing_text(" \n ");
    EXPECT_EQ(blank.access, DrawingAccess::Editable);
    EXPECT_TRUE(blank.notice.empty());
    EXPECT_TRUE(blank.reason.empty());
    // Blank input is saved as the JSON of an empty drawing, not as the original blanks.
    EXPECT_EQ(drawing_save_text(blank), DrawingDocument{}.to_json_pretty());

    OpenedDrawing doc = open_drawing_text(
        R"({"shapes": [{"tool": "Line", "points": [[0, 0], [3, 4]], "color": 7, "stroke_width": 2}]})");
    EXPECT_EQ(doc.access, DrawingAccess::Editable);
    ASSERT_EQ(doc.document.shapes.size(), 1u);
    auto saved = drawing_save_text(doc);
    ASSERT_TRUE(saved.has_value());
    // Saving goes through the pretty writer, so a drawing opened from one line of JSON is stored
    // in the indented layout even when nothing was changed.
    EXPECT_EQ(*saved, doc.document.to_json_pretty());
}

}  // namespace
}  // namespace opened_drawing_test
