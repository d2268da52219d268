/*
 * Keeps keyword and type lists for code languages and finds them by name or alias. The built-in
 * definitions are turned once into a map with an entry for the language name and for each alias,
 * and the free functions read that map. A SyntaxRegistry answers from the map last handed to set,
 * or from the built-in one until set is called; its mutex lets readers run together while a writer
 * runs alone. Definitions can also be written out as JSON.
 */
#include "ombrix/markdown/custom_syntax.hpp"

#include <algorithm>
#include <mutex>
#include <set>

#include "ombrix/core/unicode.hpp"
#include "syntax_tables.hpp"

namespace ombrix::markdown {

namespace {

// The parameters put the short comment marker before the long word lists, while the braces follow
// the struct's field order: keywords, types, then marker. Both word lists have the same type, so
// swapping them would still compile.
CustomSyntaxDef make_def(std::string language, std::vector<std::string> aliases,
                         std::string comment, std::vector<std::string> keywords,
                         std::vector<std::string> types) {
    return CustomSyntaxDef{std::move(language), std::move(aliases), std::move(keywords),
                           std::move(types), std::move(comment)};
}

std::vector<CustomSyntaxDef> built_in_definitions() {
    std::vector<CustomSyntaxDef> defs;
    defs.push_back(make_def(
        "sql", {"pgsql", "mysql", "sqlite"}, "--",
        {"select",   "from",   "where", "insert", "into",    "values", "update",
         "set",      "delete", "join",  "left",   "right",   "inner",  "outer",
         "on",       "group",  "by",    "order",  "having",  "limit",  "create",
         "table",    "drop",   "alter", "index",  "primary", "key",    "foreign",
         "distinct", "as",     "and",   "or",     "not",     "null",   "union",
         "all",      "case",   "when",  "then",   "else",    "end",    "view"},
        {"int", "integer", "bigint", "varchar", "char", "text", "boolean", "bool", "timestamp",
         "date", "decimal", "numeric", "float", "json", "jsonb", "uuid", "blob"}));
    defs.push_back(
        make_def("typst", {"typ"}, "//",
                 {"let", "set", "show", "import", "include", "none", "auto", "if", "else", "for",
                  "while", "return", "break", "continue", "not", "and", "or"},
                 {"align", "rect", "circle", "ellipse", "line", "polygon", "path", "image", "text",
                  "heading", "list", "enum", "table", "grid", "stack", "page"}));
    defs.push_back(make_def(
        "solidity", {"sol"}, "//",
        {"pragma",   "contract", "interface",  "library", "is",      "function", "modifier",
         "event",    "error",    "struct",     "enum",    "mapping", "public",   "private",
         "internal", "external", "pure",       "view",    "payable", "returns",  "return",
         "memory",   "storage",  "calldata",   "emit",    "revert",  "require",  "assert",
         "new",      "delete",   "constructor"},
        {"address", "bool", "string", "bytes", "bytes32", "uint", "uint8", "uint16", "uint32",
         "uint64", "uint128", "uint256", "int", "int256"}));
    defs.push_back(make_def(
        "zig", {}, "//",
        {"const",    "var",    "fn",       "pub",      "try",    "catch",       "defer",
         "errdefer", "test",   "comptime", "inline",   "switch", "while",       "for",
         "if",       "else",   "break",    "continue", "return", "unreachable", "undefined",
         "null",     "struct", "enum",     "union",    "error",  "opaque"},
        {"u8", "u16", "u32", "u64", "u128", "usize", "i8", "i16", "i32", "i64", "isize", "f32",
         "f64", "bool", "void", "anyerror", "type"}));
    defs.push_back(
        make_def("go", {"golang"}, "//",
                 {"package", "import", "func", "var", "const", "type", "struct", "interface",
                  "chan", "map", "go", "select", "defer", "fallthrough", "range", "default"},
                 {"string",  "int",     "int8",      "int16",      "int32",   "int64", "uint",
                  "uint8",   "uint16",  "uint32",    "uint64",     "uintptr", "byte",  "rune",
                  "float32", "float64", "complex64", "complex128", "bool",    "error"}));
    return defs;
}

// Stores a full copy of the definition under each of its names, so sql ends up under four keys:
// sql, pgsql, mysql and sqlite. emplace leaves an existing key alone, so when two definitions
// share a name the earlier one keeps it.
SyntaxMap map_of(const std::vector<CustomSyntaxDef>& defs) {
    SyntaxMap map;
    for (const auto& def : defs) {
        map.emplace(core::to_lower(def.language), def);
        for (const auto& alias : def.aliases) map.emplace(core::to_lower(alias), def);
    }
    return map;
}

// The built-in keys are lower case, so a name is trimmed and lowered before the search: " PgSQL "
// becomes "pgsql".
std::string lookup_key(std::string_view name) {
    return core::to_lower(core::trim(name));
}

// A definition sits in the map once per name, so its language field, compared with case, decides
// what counts as a repeat. The final sort makes the result independent of the map's own order: the
// built-ins come out as go, solidity, sql, typst, zig.
std::vector<CustomSyntaxDef> distinct_sorted(const SyntaxMap& map) {
    std::set<std::string> seen;
    std::vector<CustomSyntaxDef> out;
    for (const auto& [key, def] : map) {
        if (seen.insert(def.language).second) out.push_back(def);
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.language < b.language; });
    return out;
}

// The built-in map never changes after it is built.
const SyntaxMap& built_in_map() {
    // Built on the first call. C++ makes threads that arrive together wait for one initialisation,
    // so later reads need no lock.
    static const SyntaxMap map = map_of(built_in_definitions());
    return map;
}

}  // namespace

// Returns a copy, so a caller can add or replace entries and pass the result to
// SyntaxRegistry::set while the built-ins stay as they are.
SyntaxMap default_custom_syntaxes() {
    return built_in_map();
}

std::optional<CustomSyntaxDef> custom_syntax_for(std::string_view name) {
    const auto& map = built_in_map();
    auto it = map.find(lookup_key(name));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::vector<CustomSyntaxDef> all_custom_syntaxes() {
    return distinct_sorted(built_in_map());
}

// Replaces the whole map; nothing is merged with the built-ins. Keys are kept as given while
// lookups use trimmed, lower-case names, so keys need that form to be found. An empty map still
// counts as set and hides the built-ins.
void SyntaxRegistry::set(SyntaxMap map) {
    std::unique_lock lock(mutex_);
    map_ = std::move(map);
}

bool SyntaxRegistry::is_set() const {
    std::shared_lock lock(mutex_);
    return map_.has_value();
}

// The result is copied out while the shared lock is held, so it stays valid when a later set
// replaces the map.
std::optional<CustomSyntaxDef> SyntaxRegistry::custom_syntax_for(std::string_view name) const {
    std::shared_lock lock(mutex_);
    // The namespace qualifier matters: a bare custom_syntax_for would name this member and call
    // itself without end.
    if (!map_) return markdown::custom_syntax_for(name);
    auto it = map_->find(lookup_key(name));
    if (it == map_->end()) return std::nullopt;
    return it->second;
}

std::vector<CustomSyntaxDef> SyntaxRegistry::all_custom_syntaxes() const {
    std::shared_lock lock(mutex_);
    if (!map_) return markdown::all_custom_syntaxes();
    return distinct_sorted(*map_);
}

core::Json custom_syntax_to_json(const CustomSyntaxDef& def) {
    core::Json json = core::Json::object();
    json["language"] = def.language;
    json["aliases"] = def.aliases;
    json["keywords"] = def.keywords;
    json["types"] = def.types;
    // A definition without a comment marker still gets the key, with null as its value, so each
    // object has the same five keys.
    json["line_comment_prefix"] =
        def.line_comment_prefix ? core::Json(*def.line_comment_prefix) : core::Json(nullptr);
    return json;
}

std::string custom_syntaxes_to_json_text(const std::vector<CustomSyntaxDef>& defs) {
    core::Json array = core::Json::array();
    for (const auto& def : defs) array.push_back(custom_syntax_to_json(def));
    return core::write_json_pretty(array);
}

}  // namespace ombrix::markdown
