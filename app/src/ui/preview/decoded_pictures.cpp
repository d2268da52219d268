/*
 * Serves pictures from a cache keyed by path, checking the file on each call and decoding on the
 * background pool when the entry is new or stale. The finished decode comes back to the window,
 * fills the entry and asks for a redraw.
 */
#include "ui/preview/decoded_pictures.hpp"

#include <system_error>

#include "editor_tools/file_facts.hpp"
#include "ombrix/ui/image.hpp"
#include "ui/app_window.hpp"
#include "ui/preview/preview_state.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;
using Cx = ui::Context<AppWindow>;

const PreviewImage& decoded_picture(AppWindow& w, const fs::path& path, Cx& cx) {
    // Static because a reference to it is returned.
    static const PreviewImage kFailed{.state = ImageLoad::Failed};
    if (check_image_file(path) != ImageFileCheck::Decodable) return kFailed;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxPreviewImageBytes) return kFailed;
    const fs::file_time_type mtime = fs::last_write_time(path, ec);
    if (ec) return kFailed;
    auto [it, added] = w.preview->embed_cache.images.try_emplace(path);
    PreviewImage& entry = it->second;
    if (!added && entry.mtime == mtime && entry.size == size) return entry;
    // Stored before the decode starts, so later draws of the unchanged file find this entry and do
    // not start another.
    entry = PreviewImage{.mtime = mtime, .size = size, .state = ImageLoad::Loading, .image = {}};
    cx.background(
          [path]() -> std::shared_ptr<const ui::RenderImage> {
              auto loaded = ui::RenderImage::load(path.string());
              return loaded ? *loaded : nullptr;
          },
          [path, mtime, size](AppWindow& win, std::shared_ptr<const ui::RenderImage> image, Cx& c) {
              // Looked up afresh, since the entry may have been removed or replaced while the
              // decode ran.
              auto it = win.preview->embed_cache.images.find(path);
              if (it == win.preview->embed_cache.images.end() || it->second.mtime != mtime ||
                  it->second.size != size) {
                  return;  // the file changed again meanwhile
              }
              it->second.state = image ? ImageLoad::Ready : ImageLoad::Failed;
              it->second.image = std::move(image);
              c.notify();
          })
        .detach();
    return entry;
}

}  // namespace ombrix::app
