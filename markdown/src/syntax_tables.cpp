/*
 * Resolves the language name of a code fence into the settings the highlighter works with, and
 * answers whether a word is a keyword or a type. resolve_code_language lower-cases the name,
 * derives the word group and comment flags from it, then attaches a prepared definition from the
 * registry or from the built-in set. The word lists are function-local statics, built and sorted
 * on first use, because the lookups are binary searches and would miss words in an unsorted list.
 * The fixed lists are matched with case, while the words of a definition are lower-cased when they
 * are prepared.
 */
#include "syntax_tables.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/custom_syntax.hpp"

namespace ombrix::markdown::detail {

namespace {

using Words = std::vector<std::string_view>;

// Lets the lists below be written in any order. The order is by byte value, so "None" comes before
// "as". The views stay valid because the words passed in are string literals, which live as long
// as the program.
Words sorted(std::initializer_list<std::string_view> words) {
    Words out(words);
    std::sort(out.begin(), out.end());
    return out;
}

// `words` must come from sorted(); the comparison is exact, so "Return" does not match "return".
bool in(const Words& words, std::string_view word) {
    return std::binary_search(words.begin(), words.end(), word);
}

// Checked for whatever language is given; the group lists below hold further words and repeat none
// of these.
const Words& common_keywords() {
    static const Words words =
        sorted({"if", "Ok", "in", "as", "for", "Err", "else", "true", "null", "None", "Some",
                "while", "break", "false", "async", "await", "return", "continue"});
    return words;
}

const Words& systems_keywords() {
    static const Words words =
        sorted({"fn",    "let",   "mut",   "pub",    "use",    "mod",    "dyn",   "ref",   "enum",
                "impl",  "loop",  "self",  "Self",   "type",   "move",   "trait", "match", "crate",
                "super", "where", "const", "struct", "static", "unsafe", "extern"});
    return words;
}

// True and False are here with their capitals; None is already in common_keywords.
const Words& python_keywords() {
    static const Words words =
        sorted({"or",    "is",    "def",    "try",    "and",    "not",    "from",
                "pass",  "with",  "elif",   "True",   "self",   "class",  "raise",
                "yield", "False", "import", "except", "lambda", "finally"});
    return words;
}

const Words& js_keywords() {
    static const Words words =
        sorted({"let",      "var",       "new",       "try",       "from",    "type",
                "this",     "case",      "const",     "class",     "catch",   "throw",
                "import",   "export",    "switch",    "default",   "extends", "finally",
                "function", "interface", "undefined", "implements"});
    return words;
}

// The shell's if, else, for, while and in come from common_keywords.
const Words& shell_keywords() {
    static const Words words = sorted(
        {"fi", "do", "then", "done", "case", "esac", "elif", "echo", "local", "cargo", "export"});
    return words;
}

// Case counts here too: from, where and select are listed in both cases, while JOIN matches in
// capitals only.
const Words& sql_keywords() {
    static const Words words =
        sorted({"ON",     "BY",     "SET",    "FROM",  "INTO",   "JOIN",   "WHERE",
                "TABLE",  "GROUP",  "ORDER",  "LIMIT", "SELECT", "INSERT", "VALUES",
                "UPDATE", "DELETE", "CREATE", "from",  "where",  "select"});
    return words;
}

// Serves names that group_of does not know, with a mix of words from the systems, Python and
// JavaScript lists.
const Words& generic_keywords() {
    static const Words words =
        sorted({"fn", "let", "mut", "pub", "use", "mod", "def", "enum", "impl", "trait", "match",
                "const", "class", "struct", "import", "function"});
    return words;
}

const Words& common_types() {
    static const Words words =
        sorted({"u8",      "i8",      "Rc",      "u16",    "u32",    "u64",    "i16",    "i32",
                "i64",     "f32",     "f64",     "str",    "Vec",    "Box",    "Arc",    "int",
                "u128",    "i128",    "bool",    "char",   "Path",   "void",   "dict",   "list",
                "usize",   "isize",   "float",   "String", "Option", "Result", "number", "string",
                "HashMap", "HashSet", "PathBuf", "boolean"});
    return words;
}

// Expects a lower-cased name, since it compares exactly. A name it does not know, the empty one
// included, gives Generic.
LanguageGroup group_of(std::string_view lower) {
    if (lower == "rust" || lower == "rs") return LanguageGroup::Systems;
    if (lower == "py" || lower == "python") return LanguageGroup::Python;
    if (lower == "js" || lower == "ts" || lower == "jsx" || lower == "tsx" ||
        lower == "javascript" || lower == "typescript") {
        return LanguageGroup::Js;
    }
    if (lower == "sh" || lower == "zsh" || lower == "bash" || lower == "shell") {
        return LanguageGroup::Shell;
    }
    if (lower == "sql") return LanguageGroup::Sql;
    return LanguageGroup::Generic;
}

// Separate from group_of because yml, yaml and toml take hash comments although they fall into the
// Generic group.
bool is_hash_comment_language(std::string_view lower) {
    static constexpr std::array<std::string_view, 9> names{"py",   "sh",   "zsh",   "yml",   "bash",
                                                           "yaml", "toml", "shell", "python"};
    return std::find(names.begin(), names.end(), lower) != names.end();
}

// Sorting has to follow lower-casing, which can change the order: "B" sorts before "a", but "b"
// sorts after it.
std::vector<std::string> lowered_sorted(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const auto& w : words) out.push_back(core::ascii_lower(w));
    std::sort(out.begin(), out.end());
    return out;
}

// A missing comment prefix becomes an empty string, so readers of the result test for emptiness.
std::shared_ptr<const PreparedSyntax> prepare(const CustomSyntaxDef& def) {
    auto prepared = std::make_shared<PreparedSyntax>();
    prepared->keywords = lowered_sorted(def.keywords);
    prepared->types = lowered_sorted(def.types);
    prepared->line_comment_prefix = def.line_comment_prefix.value_or(std::string());
    return prepared;
}

// The built-in definitions, prepared once; they never change.
const std::map<std::string, std::shared_ptr<const PreparedSyntax>, std::less<>>& built_in() {
    // The lambda runs once, on the first call. Later lookups share the prepared entries through
    // their pointers and do not sort the words again.
    static const auto map = [] {
        std::map<std::string, std::shared_ptr<const PreparedSyntax>, std::less<>> out;
        for (const auto& [key, def] : default_custom_syntaxes()) out.emplace(key, prepare(def));
        return out;
    }();
    return map;
}

}  // namespace

CodeLanguage resolve_code_language(std::string_view language, const SyntaxRegistry* registry) {
    CodeLanguage lang;
    lang.name = core::ascii_lower(language);
    lang.group = group_of(lang.name);
    lang.hash_comments = is_hash_comment_language(lang.name);
    lang.sql_dashes = lang.name == "sql";
    // A registry that is set replaces the built-in definitions entirely: if it has no definition
    // for this language, `syntax` stays null and there is no fallback.
    if (registry && registry->is_set()) {
        // Prepared anew on each call, so the result reflects what the registry returns at that
        // time.
        if (auto def = registry->custom_syntax_for(language)) lang.syntax = prepare(*def);
    } else {
        const auto& map = built_in();
        // This key is trimmed as well as lower-cased, whereas lang.name keeps any blanks around
        // it.
        auto it = map.find(core::to_lower(core::trim(language)));
        if (it != map.end()) lang.syntax = it->second;
    }
    return lang;
}

bool is_common_keyword(std::string_view word) {
    return in(common_keywords(), word);
}

bool is_group_keyword(LanguageGroup group, std::string_view word) {
    switch (group) {
        case LanguageGroup::Systems:
            return in(systems_keywords(), word);
        case LanguageGroup::Python:
            return in(python_keywords(), word);
        case LanguageGroup::Js:
            return in(js_keywords(), word);
        case LanguageGroup::Shell:
            return in(shell_keywords(), word);
        case LanguageGroup::Sql:
            return in(sql_keywords(), word);
        case LanguageGroup::Generic:
            return in(generic_keywords(), word);
    }
    // Reached only by a value outside the enumerators, as the switch returns for each of them.
    return false;
}

bool is_common_type(std::string_view word) {
    return in(common_types(), word);
}

// The list must be in plain byte order, as lowered_sorted leaves it. The comparator takes views so
// that no std::string has to be built for `lower`.
bool contains_word(const std::vector<std::string>& sorted_words, std::string_view lower) {
    return std::binary_search(sorted_words.begin(), sorted_words.end(), lower,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

}  // namespace ombrix::markdown::detail
