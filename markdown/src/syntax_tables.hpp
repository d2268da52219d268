#pragma once

// What the code-line rules know about one fence language, resolved once per
// fence: its word group, its comment rules and its definition, if any.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::markdown {
class SyntaxRegistry;
}

namespace ombrix::markdown::detail {

enum class LanguageGroup { Systems, Python, Js, Shell, Sql, Generic };

// A definition with its words lower-cased and sorted for lookups that
// ignore ASCII case.
struct PreparedSyntax {
    std::vector<std::string> keywords;
    std::vector<std::string> types;
    std::string line_comment_prefix;  // empty when the definition has none
};

struct CodeLanguage {
    std::string name;  // ASCII lower-cased
    LanguageGroup group = LanguageGroup::Generic;
    bool hash_comments = false;
    bool sql_dashes = false;
    std::shared_ptr<const PreparedSyntax> syntax;  // null without a definition
};

CodeLanguage resolve_code_language(std::string_view language, const SyntaxRegistry* registry);

bool is_common_keyword(std::string_view word);
bool is_group_keyword(LanguageGroup group, std::string_view word);
bool is_common_type(std::string_view word);
// `lower` must already be ASCII lower-cased.
bool contains_word(const std::vector<std::string>& sorted_words, std::string_view lower);

}  // namespace ombrix::markdown::detail
