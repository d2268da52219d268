#pragma once

#include <filesystem>
#include <string_view>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/uuid.hpp"

namespace ombrix::canvas {

// Reading of `.canvas` text and of single cards and connectors (plugin
// results). The text must be exactly one strict JSON value. Each record is
// an object (keys in any order, a few alias names, unknown keys kept) or an
// array of its field values in declared order (trailing ones may be left
// off). The read fails as a whole, with nothing partial returned, on:
// malformed JSON; a value of the wrong JSON type; a field given twice, also
// under two of its names ("duplicate field `type`"); a missing `type`,
// `fromNode`, `toNode` or `points` ("missing field `type`"); `stroke` or
// `fill` outside 0..4294967295 or fractional; more array values than fields.
//
// Positions and sizes beyond the 32-bit float range are clamped to
// ±3.4028235e38. `label`, `color` and `fontSize` also take numbers and
// booleans, kept as their text ("3", "2.5", "true"). A missing id is drawn
// from `ids` ("node-…", "edge-…"); an empty id is kept.
core::Result<CanvasDocument> read_canvas_document(std::string_view text, core::UuidGenerator& ids);
// The same for a `.canvas` file, read in one pass from disk without
// holding its whole text or a JSON tree, so a large board peaks at little
// more than its document. A file the one-pass reader refuses is read whole
// for the exact error; a file that cannot be read fails with "Failed to
// read file at" and its path.
core::Result<CanvasDocument> read_canvas_document_file(const std::filesystem::path& path,
                                                       core::UuidGenerator& ids);
core::Result<CanvasNode> read_canvas_node(std::string_view text, core::UuidGenerator& ids);
core::Result<CanvasEdge> read_canvas_edge(std::string_view text, core::UuidGenerator& ids);

// The same rules applied to an already parsed JSON value, for records that
// arrive inside a larger message.
core::Result<CanvasDocument> canvas_document_from_json(const core::Json& value,
                                                       core::UuidGenerator& ids);
core::Result<CanvasNode> canvas_node_from_json(const core::Json& value, core::UuidGenerator& ids);
core::Result<CanvasEdge> canvas_edge_from_json(const core::Json& value, core::UuidGenerator& ids);

// The reading rule of `label`, `color` and `fontSize`: a string as is; an
// integer as its decimal digits; any other number as the shortest plain
// decimal that reads back to the same double ("2.5", "1000", "0.00025", no
// exponent, no trailing ".0"); booleans as "true"/"false"; null as absent.
// Arrays and objects fail, expecting "a string, number, or null".
core::Result<std::optional<std::string>> deserialize_opt_string_or_number(const core::Json& value);

}  // namespace ombrix::canvas
