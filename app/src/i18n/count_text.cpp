/*
 * Fills a count into a text, asking the active pack alone for a singular so that another
 * language's singular does not replace its plain text.
 */
#include "i18n/count_text.hpp"

namespace ombrix::app {

std::string count_text(const I18nRegistry& i18n, std::string_view key, size_t count) {
    const std::string n = std::to_string(count);
    if (count == 1) {
        std::string one = std::string(key) + "_one";
        if (i18n.get_active(one)) return i18n.tf(one, {{"count", n}});
    }
    return i18n.tf(key, {{"count", n}});
}

}  // namespace ombrix::app
