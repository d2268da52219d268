#pragma once

#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/workspace/workspace.hpp"

namespace ombrix::workspace {

// Deepest nesting of objects and arrays a saved layout may have: the state
// file that holds it may nest 127 levels and adds one of its own.
inline constexpr size_t kMaxLayoutJsonDepth = 126;

// The JSON form of a layout; fails when a path, title or focal note is not
// valid UTF-8.
core::Result<core::Json> pane_layout_to_json(const PersistedPaneLayout& layout);

// Reads a saved layout. Records may be objects (keys in any order, unknown
// keys skipped) or arrays of exactly their values; variant names are exact;
// ids in any standard UUID form. Split ratios are clamped to the range the
// model keeps. Any other deviation refuses the value.
core::Result<PersistedPaneLayout> pane_layout_from_json(const core::Json& value);

}  // namespace ombrix::workspace
