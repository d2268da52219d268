/*
 * Checks that base text which can't be read opens read-only and is refused on saving, so the
 * user's file survives. The tests pass text to open_base_text, may change the document in memory,
 * then ask base_save_text for the text to write. One test makes the trip through a file on disk,
 * and another shows that blank text and valid JSON stay editable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ombrix/bases/opened_base.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace opened_base_test {

namespace {

using namespace ombrix::bases;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string here, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OpenedBaseTest, UnreadableTextOpensReadOnlyAndRefusesToSave) {
    struct Case {
        std::string_view name;
        std::string text;
    };
    const Case cases[] = {
        {"not json", "{title: oops"},
        {"yaml base", read_file(std::filesystem::path(OMBRIX_TEST_DATA_DIR) / "yaml_view.base")},
        {"wrong sort word", R"({"title": "T", "sortBy": "Date"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Blank text opens as editable, so a fixture that failed to load would test the wrong
        // path; stop here instead.
        ASSERT_FALSE(c.text.empty());
        OpenedBase base = open_base_text(c.text);
        EXPECT_EQ(base.access, BaseAccess::ReadOnly);
        EXPECT_EQ(base.document, BaseDocument{});
        EXPECT_NE(base.notice.find("无法读取"), std::string::npos);
        EXPECT_FALSE(base.reason.empty());
        EXPECT_NE(base.notice.find(base.reason), std::string::npos);
        // Changes stay in memory; saving is still refused.
        base.document.filter_query = "todo";
        auto saved = base_save_text(base);
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error().message(), base.notice);
        EXPECT_EQ(saved.error().kind(), ombrix::core::ErrorKind::Invalid);
    }
}

TEST(OpenedBaseTest, YamlFixtureOnDiskIsLeftUnchanged) {
    ombrix::testing::TempFolder dir;
    const std::string original =
        read_file(std::filesystem::path(OMBRIX_TEST_DATA_DIR) / "yaml_view.base");
    auto path = dir.write("Views/projects.base", original);

    // What a board does: open the file's text, change the view, save if allowed.
    OpenedBase base = open_base_text(read_file(path));
    base.document.sort_desc = true;
    // Opening the stream would already truncate the file, so it has to stay inside the check for a
    // saved text.
    if (auto text = base_save_text(base)) {
        std::ofstream(path, std::ios::binary) << *text;
    }
    EXPECT_EQ(read_file(path), original);
}

TEST(OpenedBaseTest, DocumentsAndBlankTextAreEditable) {
    OpenedBase blank = open_base_text("  \n");
    EXPECT_EQ(blank.access, BaseAccess::Editable);
    EXPECT_TRUE(blank.notice.empty());
    EXPECT_TRUE(blank.reason.empty());
    // Blank text stands for a default document, so saving it yields that document's JSON and not
    // the original whitespace.
    EXPECT_EQ(base_save_text(blank), BaseDocument{}.to_json_pretty());

    OpenedBase doc = open_base_text(R"({"title": "T", "sortDesc": true})");
    EXPECT_EQ(doc.access, BaseAccess::Editable);
    auto saved = base_save_text(doc);
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->find("\"sortDesc\": true"), std::string::npos);
}

}  // namespace
}  // namespace opened_base_test
