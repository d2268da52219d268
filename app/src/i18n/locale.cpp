#include "i18n/locale.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

Locale Locale::from_code(std::string_view code) {
    std::string_view t = core::trim(code);
    if (t.empty() || t == "zh" || t == "ZhCn" || t == "zh-CN" || t == "zh_CN")
        return Locale("zh-CN");
    if (t == "en" || t == "EnUs" || t == "en-US" || t == "en_US") return Locale("en-US");
    return Locale(std::string(t));
}

bool prefers_chinese(std::string_view locale_code) {
    return locale_code.empty() || locale_code.starts_with("zh");
}

}  // namespace ombrix::app
