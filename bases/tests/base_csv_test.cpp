#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ombrix/bases/base_csv.hpp"
#include "ombrix/bases/base_filter.hpp"

namespace {

using namespace ombrix::bases;
using ombrix::vault::NodeType;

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

constexpr std::string_view kHeader = "名称,目录,类型,状态,标签,词数,出链\n";

TEST(BaseCsvTest, NoRowsIsTheHeaderAlone) {
    EXPECT_EQ(rows_to_csv({}), kHeader);
}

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
                                     "\"a, b.md\",根目录,Markdown,\"say \"\"hi\"\"\",x;y,12,3\n"
                                     "plain.md,A/B,Markdown,todo,\"has,comma\",1,0\n"
                                     "\"line\nbreak.md\",cr\ronly,Markdown,未设置,,0,0\n"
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
    BaseDocument doc;
    EXPECT_EQ(rows_to_csv(filter_and_sort_rows(rows, doc, NodeType::Canvas)),
              std::string(kHeader) + "c.canvas,根目录,Canvas,未设置,,0,0\n");
}

}  // namespace
