#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::plugins {

// What a canvas plugin run is told about the board.
struct PluginContext {
    std::pair<float, float> viewport_center{0.0f, 0.0f};  // canvas point at the view's centre
    uint64_t existing_node_count = 0;                     // nodes in the document
    std::vector<std::string> selected_node_ids;           // board selection order
    // The language the built-in plugins write cards and notices in: the
    // board's (Chinese, else English). Not handed to other plugins.
    bool chinese = true;

    friend bool operator==(const PluginContext&, const PluginContext&) = default;
};

// Compact JSON without any white space, keys in the order
// "viewport_center", "existing_node_count", "selected_node_ids". Coordinates
// are written in the shortest form that reads back as the same 32-bit float;
// a value that is not finite is written as null. Never fails.
std::string write_plugin_context(const PluginContext& context);

}  // namespace ombrix::plugins
