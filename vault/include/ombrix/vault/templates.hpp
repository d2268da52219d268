#pragma once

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

// The ".md" files directly in the vault's "Templates" folder sorted by name
// (bytes), then the built-ins in `language`. Never fails.
std::vector<TemplateEntry> list_templates(const Vault& vault,
                                          TemplateLanguage language = TemplateLanguage::Chinese);

// Replaces {{title}}, then {{date}}, then {{time}}, literally.
std::string apply_template_variables(std::string_view body, std::string_view title,
                                     std::string_view date, std::string_view time);

}  // namespace ombrix::vault
