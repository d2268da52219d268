#pragma once

// The preview tile of one asset of the canvas board's library, placed by
// the asset grid: its icon alone when it has no cards, else its first card
// drawn into a 38 × 28 tile in the board's own colours.

#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/ui/element.hpp"

namespace ombrix::app {

ui::AnyElement render_asset_thumbnail(const canvas::CanvasAssetItem& item);

}  // namespace ombrix::app
