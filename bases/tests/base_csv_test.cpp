/*
 * Pins down the text that rows_to_csv makes from a list of rows. Tests build rows with make_row
 * and either compare the whole output byte for byte, with kHeader in front, or write it to a
 * temporary folder and read it back through Python's csv module. The first way fixes where quotes
 * go; the second shows which cell a reader ends up with. One read-back test also cuts cells at ';'
 * and tab and looks at how each piece begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ombrix/bases/base_csv.hpp"
#include "ombrix/bases/base_filter.hpp"
#include "ombrix/testing/run_program.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace base_csv_test {

namespace {

using namespace ombrix::bases;
using ombrix::vault::NodeType;

// The parameters stand in the order of the CSV columns, so a call reads like the line it should
// produce. The path keeps its default, as no column shows it.
BaseRow make_row(std::string name, std::string folder, NodeType kind, std::string status = "",
                 std::vector<std::string> tags = {}, uint64_t words = 0, uint64_t links = 0) {
    BaseRowFields row;
    row.name = std::move(name);
    row.folder = std::move(folder);
    row.kind = kind;
    row.status = std::move(status);
    row.tags = std::move(tags);
    row.words = words;
    row.links = links;
    return BaseRow(std::move(row));
}

// Column positions used further down count from here: 0 name, 1 folder, 2 type, 3 status, 4 tags,
// 5 words, 6 links.
constexpr std::string_view kHeader = "名称,目录,类型,状态,标签,词数,出链\n";

TEST(BaseCsvTest, NoRowsIsTheHeaderAlone) {
    EXPECT_EQ(rows_to_csv({}), kHeader);
}

// A comma, a double quote, LF or CR gets a cell quoted, and quotes inside are doubled. An empty
// status prints as 未设置, while an empty tag list leaves its cell empty. Pdf and Other both print as
// Other.
TEST(BaseCsvTest, FieldsAndQuoting) {
    std::vector<BaseRow> rows = {
        make_row("a, b.md", "根目录", NodeType::Markdown, "say \"hi\"", {"x", "y"}, 12, 3),
        make_row("plain.md", "A/B", NodeType::Markdown, "todo", {"has,comma"}, 1, 0),
        make_row("line\nbreak.md", "cr\ronly", NodeType::Markdown, "", {}, 0, 0),
        make_row("doc.pdf", "根目录", NodeType::Pdf),
        make_row("x.bin", "根目录", NodeType::Other),
        make_row("c.canvas", "根目录", NodeType::Canvas, "", {}, 0, 7),
        make_row("d.draw", "根目录", NodeType::Drawing),
        make_row("e.base", "根目录", NodeType::Base),
        make_row("f.png", "根目录", NodeType::Image),
    };
    EXPECT_EQ(rows_to_csv(rows), std::string(kHeader) +
                                     "\"a, b.md\",根目录,Markdown,\"say \"\"hi\"\"\",\"x;y\",12,3\n"
                                     "plain.md,A/B,Markdown,todo,\"has,comma\",1,0\n"
                                     "\"line\nbreak.md\",\"cr\ronly\",Markdown,未设置,,0,0\n"
                                     "doc.pdf,根目录,Other,未设置,,0,0\n"
                                     "x.bin,根目录,Other,未设置,,0,0\n"
                                     "c.canvas,根目录,Canvas,未设置,,0,7\n"
                                     "d.draw,根目录,Drawing,未设置,,0,0\n"
                                     "e.base,根目录,Base,未设置,,0,0\n"
                                     "f.png,根目录,Image,未设置,,0,0\n");
}

TEST(BaseCsvTest, TypeFilterNarrowsTheExport) {
    std::vector<BaseRow> rows = {make_row("n.md", "根目录", NodeType::Markdown),
                                 make_row("c.canvas", "根目录", NodeType::Canvas)};
    // A default document has an empty query, so the kind argument alone removes n.md.
    BaseDocument doc;
    EXPECT_EQ(rows_to_csv(filter_and_sort_rows(rows, doc, NodeType::Canvas)),
              std::string(kHeader) + "c.canvas,根目录,Canvas,未设置,,0,0\n");
}

// The tags cell: each tag neutralised like a cell, and the cell quoted when
// it holds a separator some readers use (';', a tab).
TEST(BaseCsvTest, TagsCellIsQuotedAndEachTagNeutralised) {
    struct Case {
        std::vector<std::string> tags;
        // Raw CSV text with the outer quotes included, unlike the expected cells of the tests that
        // read through Python.
        std::string cell;
    };
    // Each tag that begins with =, +, - or @ gets its own apostrophe. A sign inside a tag, as in
    // a=b, gets none, yet that list is still quoted because joining two tags brings in a ';'.
    const Case cases[] = {
        {{"ok"}, "ok"},
        {{"ok", "=2+3"}, "\"ok;'=2+3\""},
        {{"=1", "+2", "-3", "@A1"}, "\"'=1;'+2;'-3;'@A1\""},
        {{"a\tb"}, "\"a\tb\""},
        {{"semi;colon"}, "\"semi;colon\""},
        {{"a=b", "x-y"}, "\"a=b;x-y\""},
    };
    for (const Case& c : cases) {
        std::vector<BaseRow> rows = {make_row("n.md", "根目录", NodeType::Markdown, "s", c.tags)};
        EXPECT_EQ(rows_to_csv(rows),
                  std::string(kHeader) + "n.md,根目录,Markdown,s," + c.cell + ",0,0\n")
            << c.cell;
    }
}

// Reads a CSV file with Python's csv module and returns its records.
std::optional<std::vector<std::vector<std::string>>> python_csv_records(
    const std::filesystem::path& file) {
    // newline='' hands line ends to the csv module untouched; without it a "\r\n" inside a cell
    // would come back as "\n". json.dumps escapes non-ASCII characters by default, so the output
    // does not depend on the console encoding.
    auto out =
        ombrix::testing::run_program({"python3", "-c",
                                      "import csv, json, sys\n"
                                      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f))))\n",
                                      file.string()});
    if (!out) return std::nullopt;
    return nlohmann::json::parse(*out).get<std::vector<std::vector<std::string>>>();
}

TEST(BaseCsvTest, HostileCellsReadBackAsOneCellInPython) {
    struct Case {
        std::string text;      // name, folder, status and the single tag of one row
        std::string expected;  // the cell a CSV reader sees
    };
    // A leading =, +, -, @, tab or CR gains an apostrophe, but cr\ronly and a=b do not, because
    // there the character is not first.
    const std::vector<Case> cases = {
        {"cr\ronly", "cr\ronly"},
        {"lf\nonly", "lf\nonly"},
        {"crlf\r\nboth", "crlf\r\nboth"},
        {"comma,inside", "comma,inside"},
        {"say \"hi\"", "say \"hi\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tlead", "'\tlead"},
        {"\rlead", "'\rlead"},
        {"a=b", "a=b"},
        {"名称", "名称"},
    };
    std::vector<BaseRow> rows;
    for (const Case& c : cases)
        rows.push_back(make_row(c.text, c.text, NodeType::Markdown, c.text, {c.text}, 4, 2));
    ombrix::testing::TempFolder dir;
    auto records = python_csv_records(dir.write("rows.csv", rows_to_csv(rows)));
    ASSERT_TRUE(records.has_value()) << "python3 is needed to read the CSV back";
    // One more than the cases, for the header, so case i is record i + 1. An unquoted line break
    // in a cell would raise this count.
    ASSERT_EQ(records->size(), cases.size() + 1);
    EXPECT_EQ((*records)[0],
              (std::vector<std::string>{"名称", "目录", "类型", "状态", "标签", "词数", "出链"}));
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& e = cases[i].expected;
        EXPECT_EQ((*records)[i + 1], (std::vector<std::string>{e, e, "Markdown", e, e, "4", "2"}))
            << "cell " << nlohmann::json(cases[i].text).dump();
    }
}

// Readers set to split on ';' or a tab see each piece of a cell as a cell of
// its own: no piece of any text cell may begin like a formula.
TEST(BaseCsvTest, EveryPieceOfEveryTextCellIsNeutralised) {
    struct Case {
        std::string text;  // name, folder, status and the single tag of one row
        std::string cell;  // the cell as a CSV reader sees it
    };
    // In x;\t=1 the piece after ';' starts with a tab and the piece after that tab starts with =,
    // so both get an apostrophe: x;'\t'=1. In a\t+1 the tab does not start a piece, so just the +
    // gets one.
    const std::vector<Case> cases = {
        {"proj;=1+1;x", "proj;'=1+1;x"},
        {"doing;=cmd|' /C calc'!A0;", "doing;'=cmd|' /C calc'!A0;"},
        {"a\t+1", "a\t'+1"},
        {"a;-2;@b", "a;'-2;'@b"},
        {"x;\t=1", "x;'\t'=1"},
        {"=a;=b", "'=a;'=b"},
        {";;", ";;"},
        {"a;b", "a;b"},
        {"a=b;c-d", "a=b;c-d"},
    };
    std::vector<BaseRow> rows;
    for (const Case& c : cases)
        rows.push_back(make_row(c.text, c.text, NodeType::Markdown, c.text, {c.text}, 1, 0));
    ombrix::testing::TempFolder dir;
    auto records = python_csv_records(dir.write("rows.csv", rows_to_csv(rows)));
    ASSERT_TRUE(records.has_value()) << "python3 is needed to read the CSV back";
    ASSERT_EQ(records->size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(nlohmann::json(cases[i].text).dump());
        const std::vector<std::string>& record = (*records)[i + 1];
        ASSERT_EQ(record.size(), 7u);
        // The four text columns; column 2 is the type word, and 5 and 6 are numbers.
        for (size_t column : {0u, 1u, 3u, 4u}) {
            EXPECT_EQ(record[column], cases[i].cell) << "column " << column;
            const std::string& cell = record[column];
            size_t start = 0;
            // The <= lets a trailing separator yield one last empty piece. For a;'-2;'@b the
            // pieces start at 0, 2 and 6.
            while (start <= cell.size()) {
                size_t end = cell.find_first_of(";\t", start);
                if (end == std::string::npos) end = cell.size();
                // An empty piece has no first character to check. The set searched below lacks the
                // tab because pieces are cut at tabs and so cannot begin with one.
                if (end > start) {
                    EXPECT_EQ(std::string_view("=+-@\r").find(cell[start]), std::string_view::npos)
                        << "piece at " << start << " of column " << column;
                }
                start = end + 1;
            }
        }
    }
}

// Tags holding ';' themselves are split by such readers too.
TEST(BaseCsvTest, TagsHoldingSeparatorsAreNeutralisedPieceByPiece) {
    std::vector<BaseRow> rows = {
        make_row("n.md", "根目录", NodeType::Markdown, "s", {"a;=1", "b\t@x", "-c"})};
    EXPECT_EQ(rows_to_csv(rows),
              std::string(kHeader) + "n.md,根目录,Markdown,s,\"a;'=1;b\t'@x;'-c\",0,0\n");
}

}  // namespace
}  // namespace base_csv_test
