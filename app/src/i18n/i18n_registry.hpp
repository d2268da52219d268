#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/locale_pack.hpp"

namespace ombrix::app {

// A named value for a "{name}" placeholder.
using TextArg = std::pair<std::string_view, std::string_view>;

// Who wrote a pack read from a file: the user (their own config folder) or
// a vault (a folder others may share and write).
enum class PackSource : uint8_t { User, Vault };

// The texts of the questions the user answers to grant something: a key
// holding "permission", "consent", "install" or "approv"
// ("sidebar.agent.permission.deny", "modal.plugin_consent.title"). A vault's
// pack never sets them: they keep the program's own words in every language.
bool is_guarded_text_key(std::string_view key);

// The locale packs of the window: the built-in zh-CN (index 0) and en-US
// (index 1) packs, then packs read from files in load order. Packs are
// never removed.
class I18nRegistry {
public:
    // The two built-in packs, zh-CN active. A built-in pack that does not
    // read is a defect of the program and stops it.
    I18nRegistry();

    // A registry with the packs of `<home>/.config/ombrix/locales` and then
    // of `<vault>/.plugins/locales` merged in, and the pack of `requested`
    // (empty → zh-CN) active when one has that code, else zh-CN.
    static I18nRegistry load_with_vault(const std::optional<std::filesystem::path>& vault_root,
                                        std::string_view requested,
                                        const std::optional<std::filesystem::path>& home);

    // Adds a pack, or merges it key by key into the first pack with the same
    // code (ASCII case ignored), which keeps its code, builtin flag and
    // place. A vault's pack adds languages and texts but no guarded text
    // (`is_guarded_text_key`): those keys of it are left out, so a language
    // it adds asks those questions in English. The pack's code, or the
    // reader's error as text.
    std::expected<std::string, std::string> register_json(std::string_view json, bool builtin,
                                                          PackSource source = PackSource::User);

    // Registers every "*.json" file of the folder in path order; unreadable
    // and invalid files are skipped.
    void load_external_dir(const std::filesystem::path& dir, PackSource source);

    // The text of `key` from the active pack, else en-US, else zh-CN, else
    // the key itself. Shares the stored string: no copy for a known key.
    SharedText t(std::string_view key) const;

    // `t`, with every "{name}" replaced by its value, argument by argument.
    std::string tf(std::string_view key, std::span<const TextArg> args) const;
    std::string tf(std::string_view key, std::initializer_list<TextArg> args) const {
        return tf(key, std::span<const TextArg>(args.begin(), args.size()));
    }

    // The text in the active pack alone.
    std::optional<SharedText> get_active(std::string_view key) const;

    const std::vector<LocalePack>& packs() const { return packs_; }
    size_t active() const { return active_; }
    const LocalePack& active_pack() const { return packs_[active_]; }

    // The index of the first pack whose code matches (ASCII case ignored)
    // `code` after normalisation (empty → zh-CN).
    std::optional<size_t> find_code(std::string_view code) const;

    // Makes the next pack active (wrapping) and returns it.
    const LocalePack& cycle_active();
    // Makes the pack of `code` active; false (and no change) when none has it.
    bool set_active_code(std::string_view code);

private:
    std::vector<LocalePack> packs_;
    size_t active_ = 0;
    size_t zh_fallback_ = 0;
    size_t en_fallback_ = 1;
};

}  // namespace ombrix::app
