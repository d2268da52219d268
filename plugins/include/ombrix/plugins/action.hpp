#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/core/uuid.hpp"

namespace ombrix::plugins {

// What a plugin run returns: changes the canvas board applies in order.
struct AddNodes {
    std::vector<canvas::CanvasNode> nodes;
    friend bool operator==(const AddNodes&, const AddNodes&) = default;
};
struct AddEdges {
    std::vector<canvas::CanvasEdge> edges;
    friend bool operator==(const AddEdges&, const AddEdges&) = default;
};
// An `.excalidrawlib` text to add to the asset library under `pack_name`;
// the board reads it when it applies the action.
struct ImportAssetPack {
    std::string pack_name;
    std::string json;
    friend bool operator==(const ImportAssetPack&, const ImportAssetPack&) = default;
};
struct Notify {
    std::string text;
    friend bool operator==(const Notify&, const Notify&) = default;
};

using PluginAction = std::variant<AddNodes, AddEdges, ImportAssetPack, Notify>;
using PluginActions = std::vector<PluginAction>;

// Bounds on one run's answer. Entries are the actions plus the nodes and
// edges inside them; bytes are the answer's JSON text, or for collected
// host calls the texts they carried.
struct ActionLimits {
    size_t max_entries = 10'000;          // actions, nodes and edges together
    size_t max_bytes = 16 * 1024 * 1024;  // 16 MiB
};

// Reads a JSON array of action objects: {"AddNodes": [node, …]},
// {"AddEdges": [edge, …]}, {"ImportAssetPack": {"pack_name": …, "json": …}}
// or {"Notify": text}. Each object has exactly one key, the variant name;
// nodes and edges use the `.canvas` record readers (missing ids drawn from
// `ids`). "[]" is an empty list. One bad element fails the whole list, as
// does a text or list beyond `limits`.
core::Result<PluginActions> read_plugin_actions(std::string_view text, core::UuidGenerator& ids,
                                                const ActionLimits& limits = {});

// Actions, nodes and edges in `actions` (the measure `max_entries` bounds).
size_t count_action_entries(const PluginActions& actions);

}  // namespace ombrix::plugins
