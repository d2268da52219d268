/*
 * Holds the locale packs in one vector and answers key lookups from it. The constructor fills
 * places 0 and 1, which the fallback indexes refer to; later packs are merged into a known code or
 * appended, so an index keeps its meaning. `load_with_vault` reads the user's folder before the
 * vault's and chooses the active pack last, when the codes from both are known. `tf` builds on the
 * fallback chain of `t`, while `get_active` bypasses it.
 */
#include "i18n/i18n_registry.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "i18n/builtin_packs.hpp"
#include "i18n/locale.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// Aborts instead of handing back an error: `t` indexes both built-in packs without a check, so no
// registry may be built without them.
LocalePack builtin_pack(std::string_view json, const char* failure) {
    auto pack = LocalePack::from_json_str(json, true);
    if (!pack) {
        spdlog::critical("{}: {}", failure, pack.error().full_message());
        std::abort();
    }
    return std::move(*pack);
}

std::string normalised(std::string_view code) {
    Locale locale = Locale::from_code(code);
    return locale.empty() ? std::string("zh-CN") : locale.code();
}

}  // namespace

// Looks anywhere in the key, so a word inside a longer part counts as well. The stem "approv"
// covers both "approve" and "approval".
bool is_guarded_text_key(std::string_view key) {
    static constexpr std::string_view kGuarded[] = {"permission", "consent", "install", "approv"};
    for (std::string_view guarded : kGuarded) {
        if (key.find(guarded) != std::string_view::npos) return true;
    }
    return false;
}

I18nRegistry::I18nRegistry() {
    packs_.push_back(builtin_pack(builtin_zh_cn_pack_json(), "built-in zh-CN.json must be valid"));
    packs_.push_back(builtin_pack(builtin_en_us_pack_json(), "built-in en-US.json must be valid"));
}

std::expected<std::string, std::string> I18nRegistry::register_json(std::string_view json,
                                                                    bool builtin,
                                                                    PackSource source) {
    auto pack = LocalePack::from_json_str(json, builtin);
    if (!pack) return std::unexpected(pack.error().full_message());
    // The guarded keys have to go before the merge below, where `insert_or_assign` would put the
    // vault's words over the program's.
    if (source == PackSource::Vault) {
        const size_t dropped = std::erase_if(
            pack->strings, [](const auto& item) { return is_guarded_text_key(item.first); });
        if (dropped > 0) {
            spdlog::warn(
                "A vault's locale pack {} may not reword {} question text(s); they keep "
                "the program's own words",
                pack->code, dropped);
        }
    }
    // Copied here because the pack may be moved into the vector before the code is returned.
    std::string code = pack->code;
    // On a merge the later pack's name, badge and texts win, and texts it does not mention stay.
    for (LocalePack& known : packs_) {
        if (!core::ascii_iequals(known.code, code)) continue;
        known.name = std::move(pack->name);
        known.badge = std::move(pack->badge);
        for (auto& [key, text] : pack->strings)
            known.strings.insert_or_assign(key, std::move(text));
        return code;
    }
    packs_.push_back(std::move(*pack));
    return code;
}

void I18nRegistry::load_external_dir(const fs::path& dir, PackSource source) {
    std::error_code ec;
    // With `ec` a folder that cannot be opened adds no packs instead of throwing. An error further
    // on ends the listing, but the files found so far are still registered.
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    std::vector<fs::path> files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        if (path.extension() == ".json" && path.stem() != "") files.push_back(path);
    }
    // Directory order is unspecified, and a later file overrides an earlier one with the same
    // code. Sorting makes the winner predictable: "b.json" is applied after "a.json".
    std::stable_sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto text = core::read_file_utf8(file);
        if (!text) continue;
        if (auto code = register_json(*text, false, source); !code) {
            spdlog::debug("Skipped locale pack {}: {}", file.string(), code.error());
        }
    }
}

I18nRegistry I18nRegistry::load_with_vault(const std::optional<fs::path>& vault_root,
                                           std::string_view requested,
                                           const std::optional<fs::path>& home) {
    I18nRegistry registry;
    if (home)
        registry.load_external_dir(*home / ".config" / "ombrix" / "locales", PackSource::User);
    if (vault_root)
        registry.load_external_dir(*vault_root / ".plugins" / "locales", PackSource::Vault);
    registry.active_ = registry.find_code(requested).value_or(0);
    return registry;
}

// An entry with an empty text counts as found, so it hides the fallbacks.
SharedText I18nRegistry::t(std::string_view key) const {
    if (const SharedText* text = packs_[active_].find(key)) return *text;
    if (const SharedText* text = packs_[en_fallback_].find(key)) return *text;
    if (const SharedText* text = packs_[zh_fallback_].find(key)) return *text;
    return SharedText(std::string(key));
}

std::string I18nRegistry::tf(std::string_view key, std::span<const TextArg> args) const {
    std::string text(t(key).view());
    std::string placeholder;
    for (const auto& [name, value] : args) {
        placeholder.assign("{").append(name).append("}");
        size_t at = 0;
        while ((at = text.find(placeholder, at)) != std::string::npos) {
            text.replace(at, placeholder.size(), value);
            // Steps past the inserted value. Without this, a value holding its own placeholder,
            // such as "{n}" given for `n`, would be replaced forever.
            at += value.size();
        }
    }
    return text;
}

std::optional<SharedText> I18nRegistry::get_active(std::string_view key) const {
    if (const SharedText* text = packs_[active_].find(key)) return *text;
    return std::nullopt;
}

// Normalising lets "en" find the "en-US" pack. A spelling it does not know, such as "EN-us",
// passes through unchanged and is matched by the comparison that ignores case.
std::optional<size_t> I18nRegistry::find_code(std::string_view code) const {
    std::string wanted = normalised(code);
    for (size_t i = 0; i < packs_.size(); ++i) {
        if (core::ascii_iequals(packs_[i].code, wanted)) return i;
    }
    return std::nullopt;
}

const LocalePack& I18nRegistry::cycle_active() {
    // The constructor adds two packs, so the divisor is not zero; with just those two, index 1
    // goes back to 0.
    active_ = (active_ + 1) % packs_.size();
    return packs_[active_];
}

bool I18nRegistry::set_active_code(std::string_view code) {
    auto index = find_code(code);
    if (!index) return false;
    active_ = *index;
    return true;
}

}  // namespace ombrix::app
