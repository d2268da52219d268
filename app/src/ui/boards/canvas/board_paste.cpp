#include "ui/boards/canvas/board_paste.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <chrono>

#include "ombrix/canvas/canvas_paste.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/boards/canvas/chrome/chrome_ops.hpp"

namespace ombrix::app {

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Why nothing may be pasted onto the board, or none when it takes changes.
std::optional<LocalText> paste_refusal(const CanvasBoard& board) {
    if (board.loaded_path.empty()) {
        return LocalText{"没有打开的白板，未粘贴", "No canvas is open; nothing was pasted"};
    }
    if (board.model.read_only()) {
        return LocalText{"此白板无法读取，已只读打开，未粘贴",
                         "This canvas cannot be read; it is open read-only and nothing was "
                         "pasted"};
    }
    return std::nullopt;
}

// The vault lists the image just written at once, and an open picker shows
// it.
void list_pasted_image(AppWindow& w, CanvasBoard& board, const std::string& rel) {
    if (auto added = w.vault.add_written_file(rel); !added) {
        // The file is there: the watcher lists it when it sees it.
        spdlog::warn("The pasted image {} is not listed yet: {}", rel,
                     added.error().full_message());
    }
    refresh_canvas_pick_lists(w, board, false);
}

}  // namespace

std::optional<LocalText> paste_clipboard_onto_board(AppWindow& w, CanvasBoard& board) {
    if (!w.env.clipboard) return std::nullopt;
    std::optional<ClipboardItem> item = w.env.clipboard->read();
    if (!item) return std::nullopt;
    if (auto refusal = paste_refusal(board)) {
        set_status(w, std::move(*refusal));
        return std::nullopt;
    }
    std::optional<std::string> failure;
    for (const ClipboardEntry& entry : item->entries) {
        const auto* image = std::get_if<ClipboardImage>(&entry);
        if (!image || image->bytes.empty()) continue;
        // The attachment folder may be a link: what is written through it
        // must land inside the vault.
        if (auto folder = w.vault.confine("assets"); !folder) {
            failure = fmt::format("粘贴图片保存失败: {}", folder.error().full_message());
            break;
        }
        auto saved = canvas::save_pasted_canvas_image(
            w.vault.root(), image_format_extension(image->format), image->bytes, now_ms());
        if (!saved) {
            failure = saved.error().full_message();
            continue;
        }
        list_pasted_image(w, board, *saved);
        board.model.paste_text_or_image(canvas::pasted_image_embed(*saved));
        return LocalText{fmt::format("已粘贴图片节点 {}", *saved),
                         fmt::format("Pasted an image card {}", *saved)};
    }
    if (failure) {
        // The library's message already names the failed paste.
        set_status(
            w, LocalText{*failure, fmt::format("Could not save the pasted image: {}", *failure)});
        return std::nullopt;
    }
    if (auto text = item->text()) board.model.paste_text_or_image(*text);
    return std::nullopt;
}

}  // namespace ombrix::app
