/*
 * Turns loosely spelled language names into locale codes; `system_message_locale` yields a raw
 * name of the kind `locale_for_system` reduces to one of two codes.
 */
#include "i18n/locale.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

Locale Locale::from_code(std::string_view code) {
    std::string_view t = core::trim(code);
    if (t.empty() || t == "zh" || t == "ZhCn" || t == "zh-CN" || t == "zh_CN")
        return Locale("zh-CN");
    if (t == "en" || t == "EnUs" || t == "en-US" || t == "en_US") return Locale("en-US");
    // A code such as "fr" is kept, which lets packs bring languages beyond the built-in two.
    return Locale(std::string(t));
}

Locale locale_for_system(std::string_view posix_name) {
    std::string_view name = core::trim(posix_name);
    bool chinese = name.size() >= 2 && (name[0] == 'z' || name[0] == 'Z') &&
                   (name[1] == 'h' || name[1] == 'H');
    return Locale::from_code(chinese ? "zh-CN" : "en-US");
}

std::string system_message_locale(const EnvLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // Calling an empty `EnvLookup` would throw, so it is treated as an environment with no
        // variables set.
        const char* value = lookup ? lookup(name) : nullptr;
        if (value && *value) return value;
    }
    return {};
}

bool prefers_chinese(std::string_view locale_code) {
    return locale_code.empty() || locale_code.starts_with("zh");
}

}  // namespace ombrix::app
