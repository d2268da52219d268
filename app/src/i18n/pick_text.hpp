#pragma once

// For texts a view writes out in both languages rather than through a
// locale pack: the Chinese text for a Chinese interface, else the English.

#include <string_view>

#include "i18n/locale.hpp"

namespace ombrix::app {

// `chinese` when `locale_code` prefers Chinese (empty or "zh…"), else
// `english`.
inline std::string_view pick_text(std::string_view locale_code, std::string_view chinese,
                                  std::string_view english) {
    return prefers_chinese(locale_code) ? chinese : english;
}

}  // namespace ombrix::app
