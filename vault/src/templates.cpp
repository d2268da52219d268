/*
 * Gathers the templates a user can pick from and fills in their placeholders. User templates are
 * Markdown files directly in the vault's "Templates" folder; they are sorted by name and the
 * built-in ones follow. Files left out for being links or too large, and a folder that lies
 * outside the vault, are reported to the caller on request.
 */
#include "ombrix/vault/templates.hpp"

#include <algorithm>
#include <filesystem>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::vault {

namespace {

namespace fs = std::filesystem;

// Inserted text is not searched again in the same pass. `from` must not be empty, since the
// position would then not move and the loop would not end.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

std::vector<TemplateEntry> list_templates(const Vault& vault, TemplateLanguage language,
                                          std::vector<SkippedTemplate>* skipped) {
    std::vector<TemplateEntry> user;
    auto skip = [&](std::string name, TemplateSkip why) {
        // The caller may pass null when it does not want the list of skipped templates.
        if (skipped) skipped->push_back(SkippedTemplate{std::move(name), why});
    };
    const fs::path folder = vault.root() / "Templates";
    std::error_code ec;
    const bool listed = fs::is_directory(folder, ec);
    // is_directory follows links, so the folder's real place is checked before anything in it is
    // listed.
    const bool inside = listed && vault.confine(folder).has_value();
    if (listed && !inside) skip("Templates", TemplateSkip::FolderOut);
    if (inside) {
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().native();
            size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0) continue;
            // The extension is matched without regard to ASCII case, so "Plan.MD" counts; a file
            // named just ".md" was dropped above for want of a stem.
            if (!core::ascii_iequals(std::string_view(name).substr(dot + 1), "md")) continue;
            std::error_code file_ec;
            // symlink_status looks at the entry itself, so a link is seen as a link and reported
            // rather than taken for its target.
            const fs::file_status own = it->symlink_status(file_ec);
            if (file_ec) continue;
            const std::string shown = core::to_valid_utf8(name);
            if (fs::is_symlink(own)) {
                skip(shown, TemplateSkip::Link);
                continue;
            }
            if (!fs::is_regular_file(own)) continue;
            auto text = core::read_file_inside(
                vault.root(), fs::path("Templates") / name,
                {.final_link = core::FinalLink::Refuse, .max_bytes = kMaxTemplateBytes});
            if (!text) {
                // Only an oversized file is reported; other failed reads are passed over silently.
                // A failed file_size returns the largest value, so the error code is tested after
                // the call.
                if (it->file_size(file_ec) > kMaxTemplateBytes && !file_ec) {
                    skip(shown, TemplateSkip::TooLarge);
                }
                continue;
            }
            if (!core::is_valid_utf8(*text)) continue;
            std::string stem = name.substr(0, dot);
            if (!core::is_valid_utf8(stem)) {
                // A stem that is not UTF-8 cannot be shown, so the template gets a general name
                // and keeps its text.
                stem = language == TemplateLanguage::Chinese ? "模板" : "Template";
            }
            user.push_back(TemplateEntry{std::move(stem), std::move(*text), false});
        }
    }
    std::stable_sort(user.begin(), user.end(), [](const TemplateEntry& a, const TemplateEntry& b) {
        return a.name < b.name;
    });
    if (skipped) {
        std::ranges::sort(*skipped, [](const SkippedTemplate& a, const SkippedTemplate& b) {
            return a.name < b.name;
        });
    }
    // Added after the sort, so the built-in templates keep their own order at the end of the list.
    const auto& builtins = builtin_templates(language);
    user.insert(user.end(), builtins.begin(), builtins.end());
    return user;
}

// Placeholders must match byte for byte: "{{title}}" is filled in, while "{{ title }}" stays as
// written.
std::string apply_template_variables(std::string_view body, std::string_view title,
                                     std::string_view date, std::string_view time) {
    std::string out = replace_all(body, "{{title}}", title);
    out = replace_all(out, "{{date}}", date);
    return replace_all(out, "{{time}}", time);
}

}  // namespace ombrix::vault
