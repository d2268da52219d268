#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/uuid.hpp"
#include "ombrix/plugins/engine.hpp"

namespace ombrix::plugins {

// The three plugins compiled into the program, in this order:
// "mermaid-to-canvas", "ai-arch-generator", "excalidrawlib-manager".
std::vector<PluginManifest> builtin_plugins();

// `manifest` as an English interface shows it: one of the three whose name
// and description are the shipped ones gets them in English; any other is
// returned as it is.
PluginManifest english_builtin_manifest(const PluginManifest& manifest);

// Runs a built-in plugin by the manifest's id (only the id counts; any other
// id fails with "未知插件: {id}").
class BuiltinPluginEngine final : public PluginEngine {
public:
    BuiltinPluginEngine() = default;
    explicit BuiltinPluginEngine(uint64_t id_seed) : ids_(id_seed) {}  // deterministic ids

    PluginRunResult execute(const PluginManifest& manifest, std::string_view input,
                            const PluginContext& context) override;

private:
    core::UuidGenerator ids_;
};

namespace builtins {

// The largest Mermaid text the converter reads.
inline constexpr size_t kMaxMermaidBytes = 1024 * 1024;

// One Mermaid node token: "A([text])" terminator, "A{text}" diamond,
// "A[/text/]" parallelogram, "A[[text]]" subroutine, "A[text]" plain card,
// or a bare name that is both id and text. The first of these opening marks
// found anywhere in the token decides; double quotes around the text go.
struct MermaidToken {
    std::string id;
    std::string text;
    std::optional<std::string> shape;

    friend bool operator==(const MermaidToken&, const MermaidToken&) = default;
};
MermaidToken parse_mermaid_token(std::string_view token);

// A text card of a generated chart.
canvas::CanvasNode make_node(std::string id, std::optional<std::string> shape, std::string text,
                             std::string color, float x, float y, float width, float height);

// "<prefix>" followed by the first 8 hex digits of a new random UUID.
std::string generated_id(std::string_view prefix, core::UuidGenerator& ids);

// Mermaid flowchart text (blank: a built-in sample) to cards on a three-wide
// grid around the viewport centre, connectors for "-->", "-->|text|" and
// "-.->" lines, and a notice. Fails with "未解析到有效 Mermaid 节点" when no
// line makes a card, and for texts over 1 MiB. The sample, the notice and
// the failure are in English when not `context.chinese`.
PluginRunResult run_mermaid_to_canvas(std::string_view input, const PluginContext& context,
                                      core::UuidGenerator& ids);

// A four-card architecture sketch titled by the input (blank: "核心业务系统",
// "Core business system" when not `context.chinese`), its own words in the
// context's language.
PluginRunResult run_ai_arch_generator(std::string_view input, const PluginContext& context,
                                      core::UuidGenerator& ids);

// Imports the example asset pack "AI 组件扩展包" ("AI component pack" when
// not `chinese`).
PluginRunResult run_excalidrawlib_manager(bool chinese);

// The sample chart drawn for blank input, in Chinese or English.
std::string_view mermaid_sample(bool chinese);

}  // namespace builtins

}  // namespace ombrix::plugins
