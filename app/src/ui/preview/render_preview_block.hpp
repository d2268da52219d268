#pragma once

// Drawing one parsed block of the open note, for the preview page and for
// the slides. `render_preview_block` picks the renderer of the block's
// kind; each kind has one free function below. Handlers capture the block's
// index and read the note when they run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ombrix/markdown/block.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "theme/theme_roles.hpp"

namespace ombrix::app {

class AppWindow;

// Where a block is drawn. On the page the index is the block's position in
// the note; in a slide it counts within the slide, so the controls that act
// on the note by index (task boxes, fold buttons) are inert there. An
// answer of the agent is no part of the note at all: a double press does
// not turn to the note's source there either, and its code blocks fold by
// the host's own `CodeFold`.
enum class BlockHost : uint8_t { Page, Slide, Answer };

// How a host other than the page folds a code block: whether it is folded
// now, and what a press on its fold button does.
struct CodeFold {
    bool folded = false;
    std::function<void(AppWindow& w, ui::Context<AppWindow>& cx)> toggle;
};

// What a click on a link of a block does; none: links are drawn only.
using LinkOpener = void (*)(AppWindow& w, const std::string& url, ui::Context<AppWindow>& cx);

struct KeptCodeBlock;

// A long code block drawn a window of lines at a time: what the host keeps
// of it (its lines brought up to the block's text) and the part of the
// block near the viewport, in px from the block's top.
struct CodeWindow {
    std::shared_ptr<KeptCodeBlock> kept;
    float top = 0;
    float bottom = 0;
};

// Everything a block renderer reads.
struct BlockView {
    AppWindow& w;
    ui::Context<AppWindow>& cx;
    const ThemeRoles& roles;
    // Position of the block (see BlockHost); written into element ids.
    size_t index = 0;
    const markdown::Block& block;
    // Blocks of a heading's section; 0 for other blocks and in slides.
    size_t section_len = 0;
    BlockHost host = BlockHost::Page;
    // `preview_font_size` in pixels.
    float body_size = 15;
    // Chinese texts (locale empty or "zh…"), else English.
    bool chinese = true;
    // Where the block's links go when clicked (the agent panel's answers).
    LinkOpener open_link = nullptr;
    // For a code block of `kWindowedCodeLines` lines or more: only the lines
    // near the viewport are built. None: every line is built.
    const CodeWindow* code_window = nullptr;
    // For a code block outside the page: its fold state and button. None:
    // the page's folds (inert off the page).
    const CodeFold* code_fold = nullptr;
};

// The element of one block. Never fails; changes no state while building.
ui::AnyElement render_preview_block(AppWindow& w, size_t index, const markdown::Block& block,
                                    size_t section_len, BlockHost host, ui::Context<AppWindow>& cx);

// The same with the colours, sizes and host already worked out (the page
// builds them once per frame). Its `section_len` is taken as given.
ui::AnyElement render_block_view(const BlockView& v);

// ---- text blocks ----
ui::AnyElement render_heading_block(const BlockView& v, const markdown::BlockKind::Heading& h);
ui::AnyElement render_paragraph_block(const BlockView& v);
ui::AnyElement render_todo_block(const BlockView& v, const markdown::BlockKind::Todo& t);
ui::AnyElement render_bullet_block(const BlockView& v);
ui::AnyElement render_numbered_block(const BlockView& v,
                                     const markdown::BlockKind::NumberedItem& n);
ui::AnyElement render_quote_block(const BlockView& v);
ui::AnyElement render_callout_block(const BlockView& v, const markdown::BlockKind::Callout& c);
ui::AnyElement render_footnote_block(const BlockView& v, const markdown::BlockKind::FootnoteDef& f);
ui::AnyElement render_rule_block(const BlockView& v);
ui::AnyElement render_toc_block(const BlockView& v);

// ---- rich blocks ----
ui::AnyElement render_code_block(const BlockView& v, const markdown::BlockKind::CodeBlock& c);
ui::AnyElement render_math_block(const BlockView& v);
ui::AnyElement render_table_block(const BlockView& v, const markdown::BlockKind::Table& t);
ui::AnyElement render_image_block(const BlockView& v, const markdown::BlockKind::Image& i);
ui::AnyElement render_mermaid_block(const BlockView& v);

}  // namespace ombrix::app
