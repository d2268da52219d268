/*
 * Checks the definitions of extra code languages: finding one by name or alias, listing the
 * built-in ones, and writing them as JSON. A lookup gives an optional, so the loops and the JSON
 * test assert a result before they read its fields. The sizes of the keyword and type lists are
 * pinned, so adding a word to a built-in language means changing its number here.
 */
#include <gtest/gtest.h>

#include "ombrix/markdown/custom_syntax.hpp"

namespace ombrix::markdown::custom_syntax_test {
namespace {

TEST(CustomSyntax, FindsDefinitionsByNameOrAlias) {
    // Letter case and spaces around the name are ignored, and an alias leads to the definition
    // under its main name.
    for (std::string name : {"Golang", " go ", "GO", "golang"}) {
        auto def = custom_syntax_for(name);
        ASSERT_TRUE(def) << name;
        EXPECT_EQ(def->language, "go");
    }
    for (std::string name : {"pgsql", "MySQL", "sqlite", "sql"}) {
        auto def = custom_syntax_for(name);
        ASSERT_TRUE(def) << name;
        EXPECT_EQ(def->language, "sql");
        EXPECT_EQ(def->line_comment_prefix, "--");
    }
    EXPECT_EQ(custom_syntax_for("typ")->language, "typst");
    EXPECT_EQ(custom_syntax_for("sol")->language, "solidity");
    EXPECT_FALSE(custom_syntax_for("postgres"));
    EXPECT_FALSE(custom_syntax_for(""));
}

TEST(CustomSyntax, BuiltInTables) {
    auto map = default_custom_syntaxes();
    // Five language names plus the aliases golang, sol, typ, pgsql, mysql and sqlite make eleven.
    EXPECT_EQ(map.size(), 11u);
    auto all = all_custom_syntaxes();
    ASSERT_EQ(all.size(), 5u);
    std::vector<std::string> names;
    for (const auto& def : all) names.push_back(def.language);
    // The indices below rely on this order by language name.
    EXPECT_EQ(names, (std::vector<std::string>{"go", "solidity", "sql", "typst", "zig"}));
    EXPECT_EQ(all[0].keywords.size(), 16u);
    EXPECT_EQ(all[0].types.size(), 20u);
    EXPECT_EQ(all[1].keywords.size(), 31u);
    EXPECT_EQ(all[1].types.size(), 14u);
    EXPECT_EQ(all[2].keywords.size(), 42u);
    EXPECT_EQ(all[2].types.size(), 17u);
    EXPECT_EQ(all[3].keywords.size(), 17u);
    EXPECT_EQ(all[3].types.size(), 16u);
    EXPECT_EQ(all[4].keywords.size(), 27u);
    EXPECT_EQ(all[4].types.size(), 17u);
}

TEST(CustomSyntax, JsonForm) {
    auto zig = custom_syntax_for("zig");
    ASSERT_TRUE(zig);
    auto json = custom_syntax_to_json(*zig);
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so the JSON object has to keep its keys in the order
    // they were added.
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"language", "aliases", "keywords", "types",
                                              "line_comment_prefix"}));
    EXPECT_TRUE(json["aliases"].is_array());
    EXPECT_TRUE(json["aliases"].empty());
    EXPECT_EQ(json["line_comment_prefix"], "//");

    // Empty lists are written as [] and a missing prefix as null; no key is dropped.
    CustomSyntaxDef bare{"x", {"y"}, {}, {}, std::nullopt};
    std::string text = custom_syntaxes_to_json_text({bare});
    EXPECT_EQ(
        text,
        "[\n  {\n    \"language\": \"x\",\n    \"aliases\": [\n      \"y\"\n    ],\n"
        "    \"keywords\": [],\n    \"types\": [],\n    \"line_comment_prefix\": null\n  }\n]");
}

}  // namespace
}  // namespace ombrix::markdown::custom_syntax_test
