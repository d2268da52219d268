/*
 * Reads a list of plugin actions written as JSON text into typed values, and measures such lists
 * in entries. read_plugin_actions checks the byte size, parses the text, then passes each array
 * element to read_action and adds the result of entries_of to a running total. The first failure
 * ends the read with an error, so a caller gets the whole list or nothing. count_action_entries
 * applies the same measure to a list that already exists.
 */
#include "ombrix/plugins/action.hpp"

#include <fmt/format.h>

#include "json_fields.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/core/json.hpp"

namespace ombrix::plugins {

namespace {

constexpr std::string_view kVariants = "`AddNodes`, `AddEdges`, `ImportAssetPack`, `Notify`";

// An action is an object whose single key names the variant and whose value is its data, as in
// {"Notify": "done"}. A failed nested read is passed up with its own error, and an array that
// fails at one element yields no partial action.
core::Result<PluginAction> read_action(const core::Json& element, core::UuidGenerator& ids) {
    if (element.is_string()) {
        // Each variant carries data, so a bare name such as "Notify" gets a message of its own
        // that lists the variants.
        return core::fail(fmt::format("invalid type: {}, expected a variant with data ({})",
                                      detail::json_type_description(element), kVariants));
    }
    if (!element.is_object()) {
        return core::fail(detail::invalid_type(element, "enum PluginAction"));
    }
    if (element.size() != 1) {
        return core::fail(fmt::format(
            "invalid type: a map with {} keys, expected a map with exactly one key ({})",
            element.size(), kVariants));
    }
    const auto member = element.begin();
    const std::string& name = member.key();
    const core::Json& payload = member.value();
    if (name == "AddNodes") {
        if (!payload.is_array()) return core::fail(detail::invalid_type(payload, "a sequence"));
        AddNodes out;
        out.nodes.reserve(payload.size());
        for (const auto& node : payload) {
            auto read = canvas::canvas_node_from_json(node, ids);
            if (!read) return core::fail(read.error());
            out.nodes.push_back(std::move(*read));
        }
        return out;
    }
    if (name == "AddEdges") {
        if (!payload.is_array()) return core::fail(detail::invalid_type(payload, "a sequence"));
        AddEdges out;
        out.edges.reserve(payload.size());
        for (const auto& edge : payload) {
            auto read = canvas::canvas_edge_from_json(edge, ids);
            if (!read) return core::fail(read.error());
            out.edges.push_back(std::move(*read));
        }
        return out;
    }
    if (name == "ImportAssetPack") {
        if (!payload.is_object()) {
            return core::fail(detail::invalid_type(payload, "struct ImportAssetPack"));
        }
        auto pack_name = detail::required_string(payload, "pack_name");
        if (!pack_name) return core::fail(pack_name.error());
        auto json = detail::required_string(payload, "json");
        if (!json) return core::fail(json.error());
        return ImportAssetPack{.pack_name = std::move(*pack_name), .json = std::move(*json)};
    }
    if (name == "Notify") {
        auto text = detail::string_value(payload);
        if (!text) return core::fail(text.error());
        return Notify{.text = std::move(*text)};
    }
    return core::fail(fmt::format("unknown variant `{}`, expected one of {}", name, kVariants));
}

// An action counts as one entry plus one for each card or connector it holds: AddNodes with 3
// nodes is 4, and with none it is still 1, so empty actions also use up the limit.
size_t entries_of(const PluginAction& action) {
    if (const auto* nodes = std::get_if<AddNodes>(&action)) return 1 + nodes->nodes.size();
    if (const auto* edges = std::get_if<AddEdges>(&action)) return 1 + edges->edges.size();
    return 1;
}

}  // namespace

size_t count_action_entries(const PluginActions& actions) {
    size_t total = 0;
    for (const auto& action : actions) total += entries_of(action);
    return total;
}

core::Result<PluginActions> read_plugin_actions(std::string_view text, core::UuidGenerator& ids,
                                                const ActionLimits& limits) {
    // Checked before parsing, so oversized text costs no parse; a text of exactly max_bytes
    // passes.
    if (text.size() > limits.max_bytes) {
        return core::fail(fmt::format("action list of {} bytes exceeds the limit of {} bytes",
                                      text.size(), limits.max_bytes));
    }
    auto json = core::parse_json_strict(text);
    if (!json) return core::fail(json.error());
    if (!json->is_array()) return core::fail(detail::invalid_type(*json, "a sequence"));

    PluginActions out;
    out.reserve(json->size());
    size_t entries = 0;
    for (size_t i = 0; i < json->size(); ++i) {
        auto action = read_action((*json)[i], ids);
        if (!action) {
            // The index counts from zero, so the second action is reported as "(action 1)".
            return core::fail(fmt::format("{} (action {})", action.error().message(), i));
        }
        // The total is tested after each action is read, which stops a long list early. With a
        // limit of 5, AddNodes with 3 nodes (4) and a Notify (1) pass, and one more action fails.
        entries += entries_of(*action);
        if (entries > limits.max_entries) {
            return core::fail(
                fmt::format("action list exceeds the limit of {} entries", limits.max_entries));
        }
        out.push_back(std::move(*action));
    }
    return out;
}

}  // namespace ombrix::plugins
