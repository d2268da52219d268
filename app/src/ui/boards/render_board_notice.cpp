/*
 * Turns the notice `board_notice` gives for a board and view kind into a full-width red strip in
 * the window's language, or into nullopt when there is none, so a caller has an element to add
 * only while there is something to say.
 */
#include "ui/boards/render_board_notice.hpp"

#include "i18n/pick_text.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/board_document.hpp"
#include "ui/boards/board_file_ops.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"

namespace ombrix::app {

namespace canvas_pal = canvas_board_palette;

// The three boards share one dark look; their bars take the canvas board's
// colours.

std::optional<ui::Div> render_board_notice(const AppWindow& w, const BoardDocument& board,
                                           ViewKind kind, const char* id) {
    std::optional<LocalText> notice = board_notice(board, kind);
    if (!notice) return std::nullopt;
    std::string_view text = pick_text(w.appearance->locale, notice->chinese, notice->english);
    // The text is copied into its own string, so the element does not lean on `notice`, which ends
    // with this call.
    return ui::div()
        .id(id)
        .w_full()
        .flex_shrink_0()
        .px(ui::px(12))
        .py(ui::px(6))
        .bg(canvas_pal::rgb(canvas_pal::kBar))
        .border_b_1()
        .border_color(canvas_pal::rgb(canvas_pal::kRed))
        .text_size(ui::px(12))
        .text_color(canvas_pal::rgb(canvas_pal::kRed))
        .child(ui::text(std::string(text)));
}

}  // namespace ombrix::app
