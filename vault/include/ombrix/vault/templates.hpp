#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::vault {

class Vault;

// One note template: the user's own (a Markdown file in "Templates") or one
// built into the program.
struct TemplateEntry {
    std::string name;
    std::string content;  // with the placeholders {{title}}, {{date}}, {{time}}
    bool builtin = false;

    friend bool operator==(const TemplateEntry&, const TemplateEntry&) = default;
};

// The language of the built-in templates' names and bodies.
enum class TemplateLanguage { Chinese, English };

// The seven built-in templates in their fixed order (in Chinese).
const std::vector<TemplateEntry>& builtin_templates();
// The same seven, in the same order, in `language`.
const std::vector<TemplateEntry>& builtin_templates(TemplateLanguage language);

// The largest template file offered.
inline constexpr uint64_t kMaxTemplateBytes = 1024 * 1024;

// Why a ".md" file of "Templates" is not offered.
enum class TemplateSkip : uint8_t {
    Link,       // the file is a symbolic link: never read
    TooLarge,   // over `kMaxTemplateBytes`: not read
    FolderOut,  // "Templates" itself leads out of the vault: nothing in it is read
};

// A template file left out, by its file name ("Templates" for FolderOut).
struct SkippedTemplate {
    std::string name;
    TemplateSkip why = TemplateSkip::Link;

    friend bool operator==(const SkippedTemplate&, const SkippedTemplate&) = default;
};

// The ".md" files directly in the vault's "Templates" folder sorted by name
// (bytes), then the built-ins in `language`. Never fails. A "Templates"
// folder whose real place is outside the vault is not read, nor is a
// template that is a symbolic link or larger than `kMaxTemplateBytes`;
// each is named in `skipped` when given. Files that are not UTF-8 are left
// out silently.
std::vector<TemplateEntry> list_templates(const Vault& vault,
                                          TemplateLanguage language = TemplateLanguage::Chinese,
                                          std::vector<SkippedTemplate>* skipped = nullptr);

// Replaces {{title}}, then {{date}}, then {{time}}, literally.
std::string apply_template_variables(std::string_view body, std::string_view title,
                                     std::string_view date, std::string_view time);

}  // namespace ombrix::vault
