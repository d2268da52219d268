#pragma once

#include <string_view>

#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

// Whether a download or feed address is fetched over the web (surrounding
// blanks ignored), as opposed to a local file.
inline bool is_web_address(std::string_view url) {
    url = core::trim(url);
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace ombrix::marketplace
