#include "ui/boards/canvas/board_paste.hpp"

#include <fmt/format.h>

#include <chrono>

#include "ombrix/canvas/canvas_paste.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/canvas_board.hpp"

namespace ombrix::app {

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<LocalText> paste_clipboard_onto_board(AppWindow& w, CanvasBoard& board) {
    if (!w.env.clipboard) return std::nullopt;
    std::optional<ClipboardItem> item = w.env.clipboard->read();
    if (!item) return std::nullopt;
    std::optional<std::string> failure;
    for (const ClipboardEntry& entry : item->entries) {
        const auto* image = std::get_if<ClipboardImage>(&entry);
        if (!image || image->bytes.empty()) continue;
        auto saved = canvas::save_pasted_canvas_image(
            w.vault.root(), image_format_extension(image->format), image->bytes, now_ms());
        if (!saved) {
            failure = saved.error().message();
            continue;
        }
        board.model.paste_text_or_image(canvas::pasted_image_embed(*saved));
        return LocalText{fmt::format("已粘贴图片节点 {}", *saved),
                         fmt::format("Pasted an image card {}", *saved)};
    }
    if (failure) {
        set_status(w, LocalText{fmt::format("粘贴图片保存失败: {}", *failure),
                                fmt::format("Could not save the pasted image: {}", *failure)});
        return std::nullopt;
    }
    if (auto text = item->text()) board.model.paste_text_or_image(*text);
    return std::nullopt;
}

}  // namespace ombrix::app
