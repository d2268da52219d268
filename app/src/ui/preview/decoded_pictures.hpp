#pragma once

// Pictures decoded off the interface thread, shared by the preview's image
// embeds and the image viewer of the editor area.

#include <filesystem>

#include "ombrix/ui/app.hpp"
#include "ui/preview/embed_cache.hpp"

namespace ombrix::app {

class AppWindow;

// The decoded picture of `path`: Ready with the image, Loading while the
// background pool decodes it (the window redraws when it is done), Failed
// when it did not decode. Anything but a regular file of at most 64 MB is
// Failed at once and never opened, so a named pipe or a device cannot
// block the window. A file changed on disk (time or size) is decoded again.
const PreviewImage& decoded_picture(AppWindow& w, const std::filesystem::path& path,
                                    ui::Context<AppWindow>& cx);

}  // namespace ombrix::app
