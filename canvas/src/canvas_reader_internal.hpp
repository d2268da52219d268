#pragma once

// Pieces of the canvas reader shared by its two front ends: the general one
// over a parsed JSON value and the fast one that reads `.canvas` text
// straight from parser events.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/core/error.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/uuid.hpp"

namespace ombrix::canvas {

enum class RecordKind {
    Document,
    Node,
    Edge,
    Path,
};

// The number of fields of a record, and the index of a key (any of its
// names) in declared order; field_count(kind) when the key is unknown.
size_t field_count(RecordKind kind);
size_t field_index(RecordKind kind, std::string_view key);

// The nearest 32-bit float, values beyond its range clamped to ±FLT_MAX.
float clamp_to_float(double value);

// Stores one field read from a JSON value, with the reader's type rules.
core::VoidResult assign_node_field(CanvasNode& node, size_t field, const core::Json& value);
core::VoidResult assign_edge_field(CanvasEdge& edge, size_t field, const core::Json& value);
core::VoidResult assign_path_field(CanvasVectorPath& path, size_t field, const core::Json& value);

// Checks the required fields (bit i of `seen` set when field i was given)
// and draws the missing id.
core::VoidResult finish_node(CanvasNode& node, uint32_t seen, core::UuidGenerator& ids);
core::VoidResult finish_edge(CanvasEdge& edge, uint32_t seen, core::UuidGenerator& ids);
core::VoidResult finish_path(uint32_t seen);

// Reads `.canvas` text without building a JSON tree. Nothing when the text
// does not read; the general reader then reports why. Accepts exactly what
// the general reader accepts and gives the same document.
std::optional<CanvasDocument> read_canvas_document_fast(std::string_view text,
                                                        core::UuidGenerator& ids);
// The same over a stream, read in one pass: the text is never held whole.
std::optional<CanvasDocument> read_canvas_document_fast(std::istream& in, core::UuidGenerator& ids);

}  // namespace ombrix::canvas
