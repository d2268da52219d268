/*
 * Builds the starting note by filling a fixed Markdown template with key chords. Each named
 * placeholder takes the text that chord_display_text gives for one ChordCommand, so the list
 * follows the chord table instead of repeating its keys.
 */
#include "ui/vault_session/welcome_note.hpp"

#include <fmt/core.h>

#include "commands/chord_table.hpp"

namespace ombrix::app {

std::string welcome_note_text() {
    using C = ChordCommand;
    auto key = [](C command) { return chord_display_text(command); };
    // Placeholders are matched by name, so palette can appear twice with one argument and the
    // order of the arguments is free. A new placeholder needs an fmt::arg of the same name, and a
    // literal brace in the text has to be doubled. Ctrl+V is plain text and doesn't come from the
    // table.
    return fmt::format(
        R"(# 欢迎使用 Ombrix

Ombrix 是一个极速的本地个人知识库，也是把笔记、白板、手绘和多维表放在一起的多模态工作台。

## 核心特性

- [x] **数据本地**：所有内容都是普通的 Markdown 文件，保存在你自己的文件夹里，单篇笔记还可以用密码加密。
- [x] **流畅编辑**：语法高亮、数学公式、Mermaid 流程图和双栏实时预览；选中文字后输入 `[` 或 `*` 即可直接包裹。
- [x] **双向链接**：用 `[[笔记名称]]` 连接笔记，自动整理反向链接与未链接提及。
- [x] **多种视图**：内置 `.canvas` 白板、`.draw` 手绘画板和 `.base` 多维表。
- [x] **知识图谱**：力导向图谱展示整个知识库的关联。

## 常用快捷键

- `{file_finder}`：快速定位打开文件（Quick Open）
- `{palette}`（或 `{link}`）：打开命令面板（Command Palette）
- `{search}`：全库全文检索
- `{reveal}`：在左侧文件树中定位当前文件
- `{heading}`：当前文档大纲标题跳转
- `{line}`：跳转到指定行号
- `{edit}`：切换编辑 / 阅读模式
- `{split}`：切换双栏实时对比预览
- `{left}` / `{right}`：切换左 / 右侧边栏
- `{graph}`：打开知识星系图谱
- `Ctrl+V`：直接粘贴剪贴板截图（自动保存至 `assets/` 并插入双链）

> [!NOTE] 提示
> 任何本地文件夹都可以作为知识库：点击左上角或按 `{palette}`，即可打开、切换或导入其他文件夹。
)",
        fmt::arg("file_finder", key(C::FileFinder)), fmt::arg("palette", key(C::CommandPalette)),
        fmt::arg("link", key(C::LinkOrPalette)), fmt::arg("search", key(C::SearchAll)),
        fmt::arg("reveal", key(C::RevealInTree)), fmt::arg("heading", key(C::GotoHeading)),
        fmt::arg("line", key(C::GotoLine)), fmt::arg("edit", key(C::ToggleEdit)),
        fmt::arg("split", key(C::ToggleSplit)), fmt::arg("left", key(C::BoldOrLeftSidebar)),
        fmt::arg("right", key(C::RightSidebar)), fmt::arg("graph", key(C::ToggleGraph)));
}

}  // namespace ombrix::app
