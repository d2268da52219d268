#pragma once

#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/json.hpp"

namespace ombrix::markdown {

// A code language the highlighter knows by name or alias, with its
// keywords and types (compared ignoring ASCII case) and its comment marker.
struct CustomSyntaxDef {
    std::string language;  // canonical lower-case name
    std::vector<std::string> aliases;
    std::vector<std::string> keywords;
    std::vector<std::string> types;
    std::optional<std::string> line_comment_prefix;

    CustomSyntaxDef clone() const { return *this; }
    friend bool operator==(const CustomSyntaxDef&, const CustomSyntaxDef&) = default;
};

// Lower-case name or alias → definition (each definition once per key).
using SyntaxMap = std::map<std::string, CustomSyntaxDef>;

// The built-in definitions (SQL, Typst, Solidity, Zig, Go) under their
// lower-cased names and aliases.
SyntaxMap default_custom_syntaxes();

// The built-in definition for a name or alias (trimmed, lower-cased), if any.
std::optional<CustomSyntaxDef> custom_syntax_for(std::string_view name);

// Every built-in definition once, sorted by language.
std::vector<CustomSyntaxDef> all_custom_syntaxes();

// A set of definitions that replaces the built-in one once filled. Until
// then every lookup answers from the built-in map. Lookups share the lock.
class SyntaxRegistry {
public:
    SyntaxRegistry() = default;
    SyntaxRegistry(const SyntaxRegistry&) = delete;
    SyntaxRegistry& operator=(const SyntaxRegistry&) = delete;

    void set(SyntaxMap map);
    bool is_set() const;

    std::optional<CustomSyntaxDef> custom_syntax_for(std::string_view name) const;
    std::vector<CustomSyntaxDef> all_custom_syntaxes() const;

private:
    mutable std::shared_mutex mutex_;
    std::optional<SyntaxMap> map_;
};

// {"language", "aliases", "keywords", "types", "line_comment_prefix"} in
// that order; a missing prefix is null.
core::Json custom_syntax_to_json(const CustomSyntaxDef& def);
// A pretty-printed JSON array of definitions.
std::string custom_syntaxes_to_json_text(const std::vector<CustomSyntaxDef>& defs);

}  // namespace ombrix::markdown
