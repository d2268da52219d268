/*
 * Translates between the editor's clipboard items and the platform clipboard. Reading gathers
 * files, an image and text into one item, so a paste can choose among them, while writing hands
 * over a single kind and returns that call's result. No state is kept between calls, as each one
 * makes its own platform clipboard object.
 */
#include "markdown_editor/system_clipboard.hpp"

#include "ombrix/platform_app/clipboard.hpp"

namespace ombrix::app {

namespace {

// Names must match exactly in lower case; for any other name the caller gets no format and drops
// the image.
std::optional<ClipboardImageFormat> format_for(std::string_view name) {
    if (name == "png") return ClipboardImageFormat::Png;
    if (name == "jpg" || name == "jpeg") return ClipboardImageFormat::Jpeg;
    if (name == "gif") return ClipboardImageFormat::Gif;
    if (name == "webp") return ClipboardImageFormat::Webp;
    if (name == "bmp") return ClipboardImageFormat::Bmp;
    if (name == "svg") return ClipboardImageFormat::Svg;
    if (name == "tiff") return ClipboardImageFormat::Tiff;
    if (name == "ico") return ClipboardImageFormat::Ico;
    return std::nullopt;
}

}  // namespace

std::optional<ClipboardItem> SystemClipboard::read() {
    platform_app::Clipboard system;
    ClipboardItem item;
    auto files = system.read_files();
    if (!files.empty()) {
        ClipboardFilePaths paths;
        for (auto& f : files) paths.paths.emplace_back(f);
        item.entries.emplace_back(std::move(paths));
    }
    // An image in an unlisted format is skipped without failing the read, so files and text still
    // come through.
    if (auto image = system.read_image()) {
        if (auto format = format_for(image->format)) {
            item.entries.emplace_back(ClipboardImage{*format, std::move(image->bytes)});
        }
    }
    if (auto text = system.read_text()) item.entries.emplace_back(ClipboardText{std::move(*text)});
    if (item.entries.empty()) return std::nullopt;
    return item;
}

core::VoidResult SystemClipboard::write(ClipboardItem item) {
    platform_app::Clipboard system;
    if (auto text = item.text()) return system.write_text(*text);
    // Without text, the first image or file entry in item order decides and later ones are not
    // written.
    for (const auto& entry : item.entries) {
        if (const auto* image = std::get_if<ClipboardImage>(&entry)) {
            return system.write_image(
                {image->bytes, std::string(image_format_extension(image->format))});
        }
        if (const auto* files = std::get_if<ClipboardFilePaths>(&entry)) {
            std::vector<std::string> paths;
            for (const auto& p : files->paths) paths.push_back(p.string());
            return system.write_files(paths);
        }
    }
    return core::fail("Nothing to copy");
}

}  // namespace ombrix::app
