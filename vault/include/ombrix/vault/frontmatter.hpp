#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/yaml.hpp"

namespace ombrix::vault {

struct ParsedNote;

// A note's YAML header: three keys with a fixed meaning and the free
// properties in the order the header gave them.
struct Frontmatter {
    std::optional<std::string> title;
    std::vector<std::string> aliases;
    std::vector<std::string> tags;
    // Free properties; keys are unique, order is the header's (new keys are
    // appended).
    std::vector<std::pair<std::string, core::YamlValue>> extra;

    bool empty() const { return !title && aliases.empty() && tags.empty() && extra.empty(); }

    // Splits a note into header and body (the body is a view into `text`).
    static ParsedNote parse_with_header(std::string_view text);

    // "---\n…\n---\n", or nothing for an empty front matter.
    std::optional<std::string> to_yaml_header() const;

    void add_tag(std::string_view tag);
    void remove_tag(std::string_view tag);
    void add_alias(std::string_view alias);
    void remove_alias(std::string_view alias);
    void set_extra_prop(std::string_view key, std::string_view value);
    void remove_extra_prop(std::string_view key);
    const core::YamlValue* find_extra(std::string_view key) const;

    std::optional<std::string_view> status_value() const;
    std::optional<std::string> cycle_status();
    std::vector<std::pair<std::string, std::string>> extra_display_pairs() const;

    friend bool operator==(const Frontmatter&, const Frontmatter&) = default;
};

struct ParsedNote {
    Frontmatter frontmatter;
    std::optional<std::string> header;  // the rebuilt header text
    std::string_view body;              // a slice of the parsed text
};

}  // namespace ombrix::vault
