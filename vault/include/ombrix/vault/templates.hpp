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

// The seven built-in templates in their fixed order.
const std::vector<TemplateEntry>& builtin_templates();

// The ".md" files directly in the vault's "Templates" folder sorted by name
// (bytes), then the built-ins. Never fails.
std::vector<TemplateEntry> list_templates(const Vault& vault);

// Replaces {{title}}, then {{date}}, then {{time}}, literally.
std::string apply_template_variables(std::string_view body, std::string_view title,
                                     std::string_view date, std::string_view time);

}  // namespace ombrix::vault
