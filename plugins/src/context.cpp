/*
 * Turns a plugin context into one compact JSON object.
 */
#include "ombrix/plugins/context.hpp"

#include <cmath>

#include "ombrix/core/json.hpp"

namespace ombrix::plugins {

namespace {

core::Json coordinate(float value) {
    // JSON has no NaN or infinity, so such a coordinate becomes null: a centre of (NaN, 2.5) gives
    // [null,2.5].
    if (!std::isfinite(value)) return nullptr;
    return static_cast<double>(value);
}

}  // namespace

std::string write_plugin_context(const PluginContext& context) {
    core::Json out = core::Json::object();
    out["viewport_center"] = core::Json::array(
        {coordinate(context.viewport_center.first), coordinate(context.viewport_center.second)});
    out["existing_node_count"] = context.existing_node_count;
    // Set before the loop so that an empty selection is written as [].
    out["selected_node_ids"] = core::Json::array();
    for (const auto& id : context.selected_node_ids) out["selected_node_ids"].push_back(id);
    return core::write_json_compact(out);
}

}  // namespace ombrix::plugins
