/*
 * Turns a callout's kind into an icon and accent colour by scanning a small table of English and
 * Chinese aliases, with a light bulb for a kind no row lists.
 */
#include "callouts/callout_style.hpp"

#include <array>
#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

struct CalloutRow {
    std::array<std::string_view, 8> kinds;  // unused places stay empty
    CalloutStyle style;
};

}  // namespace

CalloutStyle callout_visual_style(std::string_view kind) {
    static constexpr std::array<CalloutRow, 9> kRows{{
        {{"tip", "hint", "提示", "窍门"}, {"🔥", 0xa6e3a1}},
        {{"bug", "error", "danger", "caution", "风险", "危险", "错误", "缺陷"}, {"🚨", 0xf38ba8}},
        {{"warn", "warning", "attention", "警告", "注意"}, {"⚠️", 0xf9e2af}},
        {{"todo", "check", "待办", "评审", "待评审"}, {"⏳", 0xfab387}},
        {{"faq", "help", "question", "问题", "疑问"}, {"❓", 0xfab387}},
        {{"done", "success", "上线", "完成", "通过", "已上线"}, {"✅", 0x94e2d5}},
        {{"summary", "abstract", "important", "重要", "重点", "核心"}, {"❗", 0xcba6f7}},
        {{"quote", "example", "示例", "例子", "参考"}, {"📌", 0x74c7ec}},
        {{"arch", "architecture", "架构", "设计", "方案"}, {"📐", 0x89b4fa}},
    }};
    // " Warning " becomes "warning" and takes the fourth of the third row's styles' shared
    // aliases, so table entries must be lower-case.
    std::string key = core::to_lower(core::trim(kind));
    for (const auto& row : kRows) {
        for (std::string_view k : row.kinds) {
            // Without the emptiness test an empty kind would equal the first row's padding and get
            // the flame.
            if (!k.empty() && k == key) return row.style;
        }
    }
    return {"💡", 0x89b4fa};
}

}  // namespace ombrix::app
