/*
 * Sorts pasted text into a kind the canvas can act on, and stores pasted image bytes in the vault.
 * Classification trims the text and runs its tests in a fixed order, the first match winning, with
 * plain text as the fallback. Saving returns a path relative to the vault root, which the embed
 * helper wraps as ![[...]]. Pasting that embed back is classified as an image, because it contains
 * the assets/Pasted_Image prefix used for saved names.
 */
#include "ombrix/canvas/canvas_paste.hpp"

#include <system_error>

#include <fmt/format.h>

#include "ombrix/core/exclusive_write.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::canvas {

namespace fs = std::filesystem;

namespace {

bool is_image_text(std::string_view text) {
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".svg", ".webp"}) {
        if (text.ends_with(ext)) return true;
    }
    // Embeds end in "]]" and so miss the extension test; a saved image is recognised by its path
    // anywhere in the text.
    return text.find("assets/Pasted_Image") != std::string_view::npos;
}

bool is_url(std::string_view text) {
    std::string_view rest;
    if (text.starts_with("https://")) {
        rest = text.substr(8);
    } else if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else {
        return false;
    }
    // A bare scheme is no link, and whitespace in the rest means prose that merely begins with
    // one.
    if (rest.empty()) return false;
    for (char c : rest) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
    }
    return true;
}

bool is_wiki_link(std::string_view text) {
    // The size test excludes the empty link "[[]]".
    return text.size() > 4 && text.starts_with("[[") && text.ends_with("]]") &&
           text.find('\n') == std::string_view::npos;
}

// The number of attempts at a free name before giving up.
constexpr int kMaxNameAttempts = 1000;

}  // namespace

PasteClass classify_canvas_paste(std::string_view text) {
    std::string_view t = core::trim(text);
    if (is_image_text(t)) {
        std::string_view path = t;
        while (path.starts_with("![[")) path.remove_prefix(3);
        while (path.ends_with("]]")) path.remove_suffix(2);
        return {PasteKind::Image, std::string(path)};
    }
    // An object with both "library" and "nodes" is a fragment, while "libraryItems" makes it a
    // library even beside "nodes".
    bool has_nodes = t.find("\"nodes\"") != std::string_view::npos;
    if (t.starts_with('{') && (t.find("\"libraryItems\"") != std::string_view::npos ||
                               (!has_nodes && t.find("\"library\"") != std::string_view::npos))) {
        return {PasteKind::AssetLibrary, std::string(t)};
    }
    if (t.starts_with('{') && has_nodes) {
        return {PasteKind::CanvasFragment, std::string(t)};
    }
    if (is_wiki_link(t)) return {PasteKind::WikiLink, std::string(t)};
    if (is_url(t)) return {PasteKind::Url, std::string(t)};
    return {PasteKind::Text, std::string(t)};
}

core::Result<std::string> save_pasted_canvas_image(const fs::path& vault_root,
                                                   std::string_view extension,
                                                   std::string_view bytes, int64_t epoch_ms) {
    // " .PNG " becomes "png", and an extension of nothing but dots falls back to "png".
    std::string_view trimmed = core::trim(extension);
    while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
    std::string ext = core::ascii_lower(trimmed);
    if (ext.empty()) ext = "png";
    // The extension becomes part of a file name, so a separator would point into another folder.
    if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos) {
        return core::fail(fmt::format("粘贴图片保存失败: 扩展名无效 ({})", ext));
    }
    const fs::path folder = vault_root / "assets";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return core::fail(core::Error::from_error_code(ec).context(
            fmt::format("粘贴图片保存失败: 无法创建文件夹 {}", folder.string())));
    }
    const std::string stem = fmt::format("Pasted_Image_{}", std::max<int64_t>(epoch_ms, 0));
    // Names run "Pasted_Image_5.png", "Pasted_Image_5 1.png", "Pasted_Image_5 2.png"; a taken name
    // moves on to the next, any other write error ends the search.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string name = attempt == 0 ? fmt::format("{}.{}", stem, ext)
                                        : fmt::format("{} {}.{}", stem, attempt, ext);
        auto written = core::write_new_file_atomic(folder / name, bytes);
        if (written) return "assets/" + name;
        if (written.error().kind() != core::ErrorKind::AlreadyExists) {
            return core::fail(
                std::move(written.error())
                    .context(fmt::format("粘贴图片保存失败: 无法写入 assets/{}", name)));
        }
    }
    return core::fail(core::ErrorKind::AlreadyExists,
                      fmt::format("粘贴图片保存失败: assets 中没有空闲的文件名 ({})", stem));
}

std::string pasted_image_embed(std::string_view vault_relative_path) {
    return fmt::format("![[{}]]", vault_relative_path);
}

}  // namespace ombrix::canvas
