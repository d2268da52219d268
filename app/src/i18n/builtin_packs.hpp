#pragma once

#include <string_view>

namespace ombrix::app {

// The two locale packs compiled into the program (assets/locales), as the
// JSON text of a pack file.
std::string_view builtin_zh_cn_pack_json();
std::string_view builtin_en_us_pack_json();

}  // namespace ombrix::app
