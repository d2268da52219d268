/*
 * Feeds manifest texts to the reader and checks what is accepted, which defaults fill the gaps and
 * how errors are worded, then checks the writer and the spellings of the enum values. Most texts
 * are built from one set of required fields plus an extra piece, so that a case differs from a
 * valid manifest in one respect. The reader gives back either a manifest or an error with a
 * message.
 */
#include <gtest/gtest.h>

#include <string>

#include "ombrix/core/json.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace manifest_test {

using namespace ombrix::plugins;

namespace {

// The five required fields without braces, so that they can be wrapped in an object or, for one
// rejected case, in an array.
const std::string kRequired =
    R"("id": "p", "name": "P", "version": "1", "description": "d", "entryScript": "p.js")";

// The extra fields come after the required ones. An empty extra adds no comma, which would make
// the JSON invalid; an extra that repeats a required key, such as id, gives a duplicate.
std::string manifest_with(const std::string& extra) {
    return "{" + kRequired + (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace

TEST(ManifestReader, MinimalManifestHasBuiltinRuntimeAndEmptyLists) {
    auto manifest = read_plugin_manifest(manifest_with(""));
    ASSERT_TRUE(manifest) << manifest.error().message();
    EXPECT_EQ(manifest->id, "p");
    EXPECT_EQ(manifest->entry_script, "p.js");
    // With no runtime key the plugin counts as built-in, so a script manifest has to name its
    // runtime.
    EXPECT_EQ(manifest->runtime, PluginRuntimeKind::Builtin);
    EXPECT_TRUE(manifest->capabilities.empty());
    EXPECT_TRUE(manifest->agent_servers.empty());
    EXPECT_TRUE(manifest->slash_commands.empty());
    EXPECT_TRUE(manifest->placements.empty());
    EXPECT_TRUE(manifest->permissions.empty());
    EXPECT_TRUE(manifest->preferences.empty());
}

TEST(ManifestReader, AcceptsAndRejectsAsTheRulesSay) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // Spellings are exact and differ by field: the capability is canvasWrite and the permission
    // canvaswrite, and each is refused in the other's place. Null is refused for a list or a slash
    // command's description, yet accepted for defaultValue, which otherwise has to be a string:
    // the bare true fails and the quoted one passes. Unknown keys are ignored, but a repeated key
    // fails, also inside a nested object.
    const Case cases[] = {
        {"empty object", "{}", false},
        {"runtime quickJs", manifest_with(R"("runtime": "quickJs")"), true},
        {"runtime QuickJs", manifest_with(R"("runtime": "QuickJs")"), false},
        {"runtime wasmComponent", manifest_with(R"("runtime": "wasmComponent")"), true},
        {"capability canvasWrite", manifest_with(R"("capabilities": ["canvasWrite"])"), true},
        {"capability canvaswrite", manifest_with(R"("capabilities": ["canvaswrite"])"), false},
        {"permission canvaswrite", manifest_with(R"("permissions": ["canvaswrite"])"), true},
        {"permission canvasWrite", manifest_with(R"("permissions": ["canvasWrite"])"), false},
        {"placement canvas-bar", manifest_with(R"("placements": ["canvas-bar", "modal"])"), true},
        {"unknown key ignored", manifest_with(R"("homepage": {"x": [1, 2]})"), true},
        {"duplicate id", manifest_with(R"("id": "q")"), false},
        {"null list", manifest_with(R"("slashCommands": null)"), false},
        {"number as string", R"({"id": 1, "name": "P", "version": "1", "description": "d",
                                 "entryScript": "p.js"})",
         false},
        {"trailing text", manifest_with("") + " x", false},
        {"trailing white space", manifest_with("") + " \n\t", true},
        {"array document", "[" + kRequired + "]", false},
        {"slash command without description",
         manifest_with(R"("slashCommands": [{"name": "a", "label": "A", "snippet": "s"}])"), true},
        {"slash command without snippet",
         manifest_with(R"("slashCommands": [{"name": "a", "label": "A"}])"), false},
        {"slash command description null",
         manifest_with(
             R"("slashCommands": [{"name": "a", "label": "A", "snippet": "s", "description": null}])"),
         false},
        {"defaultValue true",
         manifest_with(
             R"("preferences": [{"name": "a", "title": "A", "description": "", "type": "checkbox", "defaultValue": true}])"),
         false},
        {"defaultValue \"true\"",
         manifest_with(
             R"("preferences": [{"name": "a", "title": "A", "description": "", "type": "checkbox", "defaultValue": "true"}])"),
         true},
        {"defaultValue null",
         manifest_with(
             R"("preferences": [{"name": "a", "title": "A", "description": "", "type": "text", "defaultValue": null}])"),
         true},
        {"pref type outside vocabulary",
         manifest_with(
             R"("preferences": [{"name": "a", "title": "A", "description": "", "type": "Text"}])"),
         false},
        {"agent preset without description",
         manifest_with(R"("agentServers": [{"id": "x", "name": "X", "command": "x acp"}])"), true},
        {"agent preset with repeated id",
         manifest_with(
             R"("agentServers": [{"id": "x", "id": "y", "name": "X", "command": "x acp"}])"),
         false},
    };
    for (const auto& c : cases) {
        auto manifest = read_plugin_manifest(c.text);
        // The error is read only when there is one. A failed case is reported by name and the loop
        // goes on to the rest.
        EXPECT_EQ(manifest.has_value(), c.ok)
            << c.name << ": " << (manifest ? "" : manifest.error().message());
    }
}

TEST(ManifestReader, PreferenceDefaultsAndListsKeepOrder) {
    auto manifest = read_plugin_manifest(manifest_with(
        R"("capabilities": ["networkFetch", "canvasWrite", "networkFetch"],
           "preferences": [{"name": "p", "title": "T", "description": "D", "type": "dropdown",
                            "options": ["b", "a"]}])"));
    ASSERT_TRUE(manifest) << manifest.error().message();
    // The repeated networkFetch is kept: the list is neither sorted nor freed of duplicates.
    EXPECT_EQ(manifest->capabilities,
              (std::vector{PluginCapability::NetworkFetch, PluginCapability::CanvasWrite,
                           PluginCapability::NetworkFetch}));
    ASSERT_EQ(manifest->preferences.size(), 1u);
    const auto& pref = manifest->preferences[0];
    // Neither key is in the text, so these are the defaults: not required, and no default value
    // rather than an empty one.
    EXPECT_FALSE(pref.required);
    EXPECT_FALSE(pref.default_value.has_value());
    EXPECT_EQ(pref.options, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(manifest->has_capability(PluginCapability::CanvasWrite));
    EXPECT_FALSE(manifest->has_capability(PluginCapability::AssetLibraryImport));
}

TEST(ManifestReader, ErrorsNameTheProblem) {
    auto missing = read_plugin_manifest(R"({"name": "P"})");
    ASSERT_FALSE(missing);
    // Other required fields are missing too; the message names id.
    EXPECT_EQ(missing.error().message(), "missing field `id`");
    auto variant = read_plugin_manifest(manifest_with(R"("runtime": "QuickJs")"));
    ASSERT_FALSE(variant);
    EXPECT_NE(variant.error().message().find("unknown variant `QuickJs`"), std::string::npos);
    auto duplicate = read_plugin_manifest(manifest_with(R"("id": "q")"));
    ASSERT_FALSE(duplicate);
    EXPECT_NE(duplicate.error().message().find("duplicate"), std::string::npos);
}

TEST(ManifestWriter, PreferenceCarriesAllSevenKeysInOrder) {
    PluginPreference pref{
        .name = "n", .title = "t", .description = "d", .type = PluginPrefType::Password};
    // An unset default is written as null and an empty list as [], so the keys are present
    // whatever the values.
    EXPECT_EQ(
        ombrix::core::write_json_compact(plugin_preference_to_json(pref)),
        R"({"name":"n","title":"t","description":"d","type":"password","required":false,"defaultValue":null,"options":[]})");
    pref.default_value = "x";
    pref.options = {"a"};
    pref.required = true;
    EXPECT_EQ(
        ombrix::core::write_json_compact(plugin_preference_to_json(pref)),
        R"({"name":"n","title":"t","description":"d","type":"password","required":true,"defaultValue":"x","options":["a"]})");
    // The two spellings differ in form: this permission runs its words together, while the
    // placement joins them with a hyphen.
    EXPECT_EQ(plugin_permission_to_json(PluginPermission::NetworkProxy), "networkproxy");
    EXPECT_EQ(plugin_placement_to_json(PluginPlacement::CanvasBar), "canvas-bar");
}

TEST(ManifestVocabulary, StringsRoundTrip) {
    // The loop bounds are written out by hand, so a value added at the end of an enum is not
    // covered until its loop is lengthened.
    for (uint8_t i = 0; i < 5; ++i) {
        auto placement = static_cast<PluginPlacement>(i);
        EXPECT_EQ(parse_plugin_placement(to_string(placement)), placement);
        auto permission = static_cast<PluginPermission>(i);
        EXPECT_EQ(parse_plugin_permission(to_string(permission)), permission);
    }
    for (uint8_t i = 0; i < 3; ++i) {
        auto capability = static_cast<PluginCapability>(i);
        EXPECT_EQ(parse_plugin_capability(to_string(capability)), capability);
        auto runtime = static_cast<PluginRuntimeKind>(i);
        EXPECT_EQ(parse_plugin_runtime_kind(to_string(runtime)), runtime);
    }
    // The round trip would still hold if both directions changed a spelling together, so one
    // string is fixed here.
    EXPECT_EQ(to_string(PluginRuntimeKind::QuickJs), "quickJs");
    EXPECT_EQ(parse_plugin_pref_type("checkbox"), PluginPrefType::Checkbox);
}
}  // namespace manifest_test
