// Pictures: painting into an image instead of the frame (Window::paint_picture).

#include <QtGui/QImage>
#include <cmath>
#include <memory>
#include <utility>

#include "image_internal.hpp"
#include "renderer.hpp"
#include "window_internal.hpp"

namespace ombrix::ui {

bool Window::begin_picture(Size size) {
    if (picture_ || !(size.width > 0 && size.height > 0)) return false;
    auto saved = std::make_unique<PictureRecording>();
    saved->size = size;
    saved->frame_scene = std::move(scene_);
    scene_ = Scene{};
    saved->masks = std::exchange(masks_, {Bounds{{0, 0}, size}});
    saved->transforms = std::exchange(transforms_, {Transform{}});
    saved->opacities = std::exchange(opacities_, {1.0f});
    picture_ = std::move(saved);
    return true;
}

std::shared_ptr<const RenderImage> Window::end_picture(Rgba background) {
    std::unique_ptr<PictureRecording> saved = std::move(picture_);
    Scene picture_scene = std::exchange(scene_, std::move(saved->frame_scene));
    masks_ = std::move(saved->masks);
    transforms_ = std::move(saved->transforms);
    opacities_ = std::move(saved->opacities);

    auto renderer = std::make_unique<Renderer>();
    renderer->render(picture_scene, saved->size, scale_, background);
    auto impl = std::make_unique<RenderImage::Impl>();
    impl->raster = renderer->image();
    // The picture's pixels alone now, so nothing below copies them.
    renderer.reset();
    // Over an opaque background every pixel stays opaque: the picture is
    // then copied rather than blended when it is painted.
    if (background.a >= 1.0f) impl->raster.reinterpretAsFormat(QImage::Format_RGB32);
    impl->raster.setDevicePixelRatio(1.0);
    impl->size = saved->size;
    return std::make_shared<RenderImage>(std::move(impl));
}

}  // namespace ombrix::ui
