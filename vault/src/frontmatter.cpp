// Placeholder until the YAML reader lands: every note is all body.
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault {

ParsedNote Frontmatter::parse_with_header(std::string_view text) { return {{}, std::nullopt, text}; }
std::optional<std::string> Frontmatter::to_yaml_header() const { return std::nullopt; }
void Frontmatter::add_tag(std::string_view) {}
void Frontmatter::remove_tag(std::string_view) {}
void Frontmatter::add_alias(std::string_view) {}
void Frontmatter::remove_alias(std::string_view) {}
void Frontmatter::set_extra_prop(std::string_view, std::string_view) {}
void Frontmatter::remove_extra_prop(std::string_view) {}
const core::YamlValue* Frontmatter::find_extra(std::string_view) const { return nullptr; }
std::optional<std::string_view> Frontmatter::status_value() const { return std::nullopt; }
std::optional<std::string> Frontmatter::cycle_status() { return std::nullopt; }
std::vector<std::pair<std::string, std::string>> Frontmatter::extra_display_pairs() const { return {}; }

}  // namespace ombrix::vault
