#pragma once

// The boxes behind the board's text labels, painted from kept pictures
// (ombrix/drawing/label_box.hpp) instead of filled and stroked rounded
// outlines: a zoomed-out drawing can show hundreds of labels a frame. A
// picture is kept per size, colours and place between device pixels (in
// eighths of a pixel, closer than the eye can tell).

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/image.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

// A label box's corner radius and border width, logical px.
inline constexpr float kLabelBoxRadius = 4.0f;
inline constexpr float kLabelBoxBorder = 1.0f;

class LabelBoxPictures {
public:
    // Paints a label box over `bounds` (logical px): filled with `fill`, a
    // border of `border` along the inside of its edge (both 0xAARRGGBB),
    // corners of kLabelBoxRadius.
    void paint(ui::Window& window, ui::Bounds bounds, uint32_t fill, uint32_t border);

private:
    // Sizes and the place between pixels in eighths of a device pixel, the
    // screen's density, the two colours.
    using Key = std::tuple<long, long, long, long, float, uint32_t, uint32_t>;
    static constexpr size_t kKept = 2048;
    std::map<Key, std::shared_ptr<const ui::RenderImage>> pictures_;
};

}  // namespace ombrix::app
