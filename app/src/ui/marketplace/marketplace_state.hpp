#pragma once

// The plugin marketplace dialog.

#include <string>

#include "ui/editor_input.hpp"
#include "ui/overlays.hpp"

namespace ombrix::app {

struct MarketplaceState {
    bool marketplace_open = false;
    std::string marketplace_category = "all";
    // Search text as last copied from its input.
    std::string marketplace_query;
    std::string marketplace_feed_url;
    bool marketplace_refreshing = false;
    EditorInput marketplace_query_input;
};

// Its entry in the overlay table.
Overlay marketplace_overlay();

}  // namespace ombrix::app
