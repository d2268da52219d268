/*
 * Renders a stored text for the present language, choosing a `LocalText` form by locale code and
 * filling a `PackText` through the registry.
 */
#include "i18n/local_text.hpp"

#include "i18n/pick_text.hpp"

namespace ombrix::app {

namespace {

std::string say_pack_text(const PackText& text, const I18nRegistry& i18n) {
    std::string key = text.key;
    // Declared out here because `args` holds only views: the digits must live until `tf` has run.
    std::string count;
    std::vector<TextArg> args;
    if (text.count) {
        count = std::to_string(*text.count);
        if (*text.count == 1 && i18n.get_active(key + "_one")) key += "_one";
        // Goes in first, so an argument that is also named "count" finds no placeholder left.
        args.emplace_back("count", count);
    }
    for (const auto& [name, value] : text.args) args.emplace_back(name, value);
    return i18n.tf(key, args);
}

}  // namespace

std::optional<std::string> say_again(const TextSource& source, const I18nRegistry& i18n,
                                     std::string_view locale_code) {
    if (const auto* both = std::get_if<LocalText>(&source)) {
        return std::string(pick_text(locale_code, both->chinese, both->english));
    }
    if (const auto* pack = std::get_if<PackText>(&source)) return say_pack_text(*pack, i18n);
    return std::nullopt;
}

}  // namespace ombrix::app
