// Reading of `.canvas` text into records.
//
// Sections: value readers (strings, numbers, colours, points) · the record
// walker shared by all four records (object or array form, aliases,
// duplicate fields, unknown keys) · vector paths · cards · connectors ·
// document · public entry points.
#include "ombrix/canvas/canvas_reader.hpp"

#include "canvas_reader_internal.hpp"

#include "ombrix/canvas/float_text.hpp"
#include "ombrix/core/file_io.hpp"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <vector>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace ombrix::canvas {

namespace {

using core::Json;
using core::Result;
using core::VoidResult;

// One field of a record: its key names (the first is the written one) and
// its place in the declared order.
struct FieldSpec {
    // Unused places stay empty, which is why lookup skips empty names; otherwise an empty key in
    // the input would match the first field with fewer than three names.
    std::array<std::string_view, 3> names;
};

// The field a key names (by any of its names), or N when none does.
template <size_t N>
size_t lookup(const std::array<FieldSpec, N>& fields, std::string_view key) {
    for (size_t f = 0; f < N; ++f) {
        for (auto name : fields[f].names) {
            if (!name.empty() && name == key) return f;
        }
    }
    return N;
}

// The words used for a value's type in error messages. Signed and unsigned numbers share
// "integer", since the difference comes from the parser and not from the text's author.
std::string_view json_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "floating point";
        case Json::value_t::string:
            return "string";
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

// Gives messages such as "invalid type for field `x`: string, expected a number". Callers pass the
// written name of the field, so an alias in the input is reported under that name.
std::unexpected<core::Error> wrong_type(std::string_view field, const Json& value,
                                        std::string_view expected) {
    return core::fail(fmt::format("invalid type for field `{}`: {}, expected {}", field,
                                  json_kind(value), expected));
}

Result<std::string> read_string(std::string_view field, const Json& value) {
    if (!value.is_string()) return wrong_type(field, value, "a string");
    return value.get<std::string>();
}

// Null reads as an absent value, not as an error, while an empty string stays a present one.
Result<std::optional<std::string>> read_opt_string(std::string_view field, const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) return wrong_type(field, value, "a string or null");
    return value.get<std::string>();
}

Result<bool> read_bool(std::string_view field, const Json& value) {
    if (!value.is_boolean()) return wrong_type(field, value, "a boolean");
    return value.get<bool>();
}

// Any JSON number as the nearest 32-bit float, clamped to the float range.
Result<float> read_float(std::string_view field, const Json& value) {
    // Integers and floating point values both pass; a boolean or a number inside a string does
    // not.
    if (!value.is_number()) return wrong_type(field, value, "a number");
    return clamp_to_float(value.get<double>());
}

Result<std::optional<uint32_t>> read_opt_colour(std::string_view field, const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_number_unsigned() || value.is_number_integer()) {
        // The sign is tested before the read as uint64_t, where -1 would wrap to a huge positive
        // number.
        if (value.is_number_integer() && value.get<int64_t>() < 0) {
            return core::fail(fmt::format("invalid value for field `{}`: integer {}, expected u32",
                                          field, value.get<int64_t>()));
        }
        auto v = value.get<uint64_t>();
        // 4294967295 is the last value accepted; 4294967296 would become 0 in the cast below.
        if (v > UINT32_MAX) {
            return core::fail(
                fmt::format("invalid value for field `{}`: integer {}, expected u32", field, v));
        }
        return static_cast<uint32_t>(v);
    }
    // Floating point values end here too, so 1.0 is refused even though it is whole.
    return wrong_type(field, value, "u32 or null");
}

// Each point must be an array of exactly two numbers: [[0, 0], [10, 5]] gives two points, while
// [[0, 0, 1]] fails. One bad pair fails the whole list, and an empty list is accepted.
Result<std::vector<Point>> read_points(const Json& value) {
    if (!value.is_array()) return wrong_type("points", value, "a sequence");
    std::vector<Point> points;
    points.reserve(value.size());
    for (const auto& pair : value) {
        if (!pair.is_array() || pair.size() != 2) {
            return core::fail(
                fmt::format("invalid value for field `points`: {}, expected a pair of numbers",
                            pair.is_array() ? fmt::format("sequence of {} values", pair.size())
                                            : std::string(json_kind(pair))));
        }
        auto x = read_float("points", pair[0]);
        if (!x) return std::unexpected(x.error());
        auto y = read_float("points", pair[1]);
        if (!y) return std::unexpected(y.error());
        points.push_back({*x, *y});
    }
    return points;
}

// Walks one record given as an object or an array. `assign(index, value)`
// stores a field; the returned bit set tells which fields were given.
// Unknown keys of an object go to `unknown`.
template <size_t N, typename Assign>
Result<uint32_t> walk_record(const Json& value, std::string_view record_name,
                             const std::array<FieldSpec, N>& fields, UnknownKeys& unknown,
                             Assign&& assign) {
    // The result holds one bit per field in a uint32_t, and shifting 1u by 32 or more is
    // undefined.
    static_assert(N <= 32);
    uint32_t seen = 0;
    // In the array form a value's position is its field index, so the order of the field table is
    // part of the format. Checking the length first keeps indices below N, which matters because
    // the assign functions send any index past their cases to the last field.
    if (value.is_array()) {
        if (value.size() > N) {
            return core::fail(fmt::format("invalid length {}, expected {} with at most {} elements",
                                          value.size(), record_name, N));
        }
        for (size_t i = 0; i < value.size(); ++i) {
            if (auto ok = assign(i, value[i]); !ok) return std::unexpected(ok.error());
            // A shorter array leaves the later bits clear: three values give binary 111, and the
            // remaining fields count as not given.
            seen |= 1u << i;
        }
        return seen;
    }
    if (!value.is_object()) {
        return core::fail(
            fmt::format("invalid type: {}, expected {}", json_kind(value), record_name));
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        size_t found = lookup(fields, key);
        // An unknown key is kept with its value instead of being refused, so that it can be
        // written out again when the board is saved.
        if (found == N) {
            unknown.emplace_back(key, it.value());
            continue;
        }
        // Aliases share one index, so "from" together with "fromNode" is a duplicate although the
        // keys differ. The message uses the written name, not the one found in the input.
        if (seen & (1u << found)) {
            return core::fail(fmt::format("duplicate field `{}`", fields[found].names[0]));
        }
        seen |= 1u << found;
        if (auto ok = assign(found, it.value()); !ok) return std::unexpected(ok.error());
    }
    return seen;
}

// Tests the bits collected by walk_record and reports the first missing field in the order of
// `required`. A field that was given counts as present whatever its value, since its type has been
// checked by then.
template <size_t N>
VoidResult require(uint32_t seen, const std::array<FieldSpec, N>& fields,
                   std::initializer_list<size_t> required) {
    for (size_t index : required) {
        if (!(seen & (1u << index))) {
            return core::fail(fmt::format("missing field `{}`", fields[index].names[0]));
        }
    }
    return {};
}

// Stores a read value into `target` or passes the error on.
template <typename T, typename U>
VoidResult store(T& target, Result<U> read) {
    // On failure the target keeps its earlier value, and the error already names the field.
    if (!read) return std::unexpected(read.error());
    target = std::move(*read);
    return {};
}

// --- vector paths -----------------------------------------------------------

constexpr std::array<FieldSpec, 4> kPathFields{{
    {{"points"}},
    {{"closed"}},
    {{"stroke"}},
    {{"fill"}},
}};

}  // namespace

// The case numbers are positions in kPathFields, and the two must change together: a field added
// to the table without its own case would be stored as `fill`. The field index must come from that
// table or from a position already checked against its length.
VoidResult assign_path_field(CanvasVectorPath& path, size_t field, const Json& v) {
    switch (field) {
        case 0:
            return store(path.points, read_points(v));
        case 1:
            return store(path.closed, read_bool("closed", v));
        case 2:
            return store(path.stroke, read_opt_colour("stroke", v));
        default:
            return store(path.fill, read_opt_colour("fill", v));
    }
}

// Field 0, `points`, is the one a path cannot do without. The others keep the defaults of
// CanvasVectorPath when they are not given.
VoidResult finish_path(uint32_t seen) {
    return require(seen, kPathFields, {0});
}

namespace {

// Works in two steps: the walk stores the fields and collects their bits, then finish_path checks
// those bits. Unknown keys go straight into the path being built.
Result<CanvasVectorPath> read_vector_path(const Json& value) {
    CanvasVectorPath path;
    auto seen =
        walk_record(value, "struct CanvasVectorPath", kPathFields, path.unknown_keys,
                    [&](size_t field, const Json& v) { return assign_path_field(path, field, v); });
    if (!seen) return std::unexpected(seen.error());
    if (auto ok = finish_path(*seen); !ok) return std::unexpected(ok.error());
    return path;
}

// Null gives no list, while [] gives a present but empty one. The writer keeps the two apart: it
// leaves the key out for the first and writes "[]" for the second.
Result<std::optional<std::vector<CanvasVectorPath>>> read_vector_paths(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_array()) return wrong_type("vectorPaths", value, "a sequence or null");
    std::vector<CanvasVectorPath> paths;
    paths.reserve(value.size());
    for (const auto& item : value) {
        auto path = read_vector_path(item);
        if (!path) return std::unexpected(path.error());
        paths.push_back(std::move(*path));
    }
    return paths;
}

// Wraps the shared conversion to put the field name in front of its error, which by itself says
// nothing about where the value stood.
Result<std::optional<std::string>> read_string_or_number(std::string_view field,
                                                         const Json& value) {
    auto read = deserialize_opt_string_or_number(value);
    if (!read) {
        return core::fail(
            fmt::format("invalid type for field `{}`: {}", field, read.error().message()));
    }
    return read;
}

// --- cards ------------------------------------------------------------------

constexpr std::array<FieldSpec, 16> kNodeFields{{
    {{"id"}},
    {{"type", "nodeType", "node_type"}},
    {{"x"}},
    {{"y"}},
    {{"width"}},
    {{"height"}},
    {{"text"}},
    {{"file"}},
    {{"label"}},
    {{"color"}},
    {{"locked"}},
    {{"shape"}},
    {{"vectorPaths", "vector_paths"}},
    {{"fontSize"}},
    {{"textAlign"}},
    {{"fontFamily"}},
}};

}  // namespace

// Case numbers follow the order of kNodeFields and must be kept in step with it, as must the
// positions used by finish_node. The strings passed to the readers serve error messages alone;
// matching keys to fields has been done by then. Label, colour and font size also take numbers and
// booleans, turned into text.
VoidResult assign_node_field(CanvasNode& node, size_t field, const Json& v) {
    switch (field) {
        case 0:
            return store(node.id, read_string("id", v));
        case 1:
            return store(node.type, read_string("type", v));
        case 2:
            return store(node.x, read_float("x", v));
        case 3:
            return store(node.y, read_float("y", v));
        case 4:
            return store(node.width, read_float("width", v));
        case 5:
            return store(node.height, read_float("height", v));
        case 6:
            return store(node.text, read_opt_string("text", v));
        case 7:
            return store(node.file, read_opt_string("file", v));
        case 8:
            return store(node.label, read_string_or_number("label", v));
        case 9:
            return store(node.color, read_string_or_number("color", v));
        case 10:
            return store(node.locked, read_bool("locked", v));
        case 11:
            return store(node.shape, read_opt_string("shape", v));
        case 12:
            return store(node.vector_paths, read_vector_paths(v));
        case 13:
            return store(node.font_size, read_string_or_number("fontSize", v));
        case 14:
            return store(node.text_align, read_opt_string("textAlign", v));
        default:
            return store(node.font_family, read_opt_string("fontFamily", v));
    }
}

// Runs after all fields are stored, because it judges by the complete bit set. Field 1, `type`, is
// required; position and size may be missing and then keep the defaults of CanvasNode.
VoidResult finish_node(CanvasNode& node, uint32_t seen, core::UuidGenerator& ids) {
    if (auto ok = require(seen, kNodeFields, {1}); !ok) return ok;
    // Bit 0 is `id`. The test is whether the key was given, not whether the text is empty, so an
    // id of "" is kept and no new one is drawn.
    if (!(seen & 1u)) node.id = generate_canvas_node_id(ids);
    return {};
}

namespace {

// The required fields are checked before an id is drawn, so a card that fails to read takes
// nothing from the generator.
Result<CanvasNode> read_node(const Json& value, core::UuidGenerator& ids) {
    CanvasNode node;
    auto seen =
        walk_record(value, "struct CanvasNode", kNodeFields, node.unknown_keys,
                    [&](size_t field, const Json& v) { return assign_node_field(node, field, v); });
    if (!seen) return std::unexpected(seen.error());
    if (auto ok = finish_node(node, *seen, ids); !ok) return std::unexpected(ok.error());
    return node;
}

// --- connectors -------------------------------------------------------------

constexpr std::array<FieldSpec, 12> kEdgeFields{{
    {{"id"}},
    {{"fromNode", "from", "from_node"}},
    {{"toNode", "to", "to_node"}},
    {{"label"}},
    {{"color"}},
    {{"dashed"}},
    {{"arrow"}},
    {{"routing"}},
    {{"fromSide", "from_side"}},
    {{"toSide", "to_side"}},
    {{"fromEnd", "from_end"}},
    {{"toEnd", "to_end"}},
}};

}  // namespace

// Follows the order of kEdgeFields, on which finish_edge also relies for fields 0 to 2. Sides,
// ends, arrow and routing are stored as free text: an unfamiliar word is kept, not refused.
VoidResult assign_edge_field(CanvasEdge& edge, size_t field, const Json& v) {
    switch (field) {
        case 0:
            return store(edge.id, read_string("id", v));
        case 1:
            return store(edge.from_node, read_string("fromNode", v));
        case 2:
            return store(edge.to_node, read_string("toNode", v));
        case 3:
            return store(edge.label, read_string_or_number("label", v));
        case 4:
            return store(edge.color, read_string_or_number("color", v));
        case 5:
            return store(edge.dashed, read_bool("dashed", v));
        case 6:
            return store(edge.arrow, read_opt_string("arrow", v));
        case 7:
            return store(edge.routing, read_opt_string("routing", v));
        case 8:
            return store(edge.from_side, read_opt_string("fromSide", v));
        case 9:
            return store(edge.to_side, read_opt_string("toSide", v));
        case 10:
            return store(edge.from_end, read_opt_string("fromEnd", v));
        default:
            return store(edge.to_end, read_opt_string("toEnd", v));
    }
}

// Fields 1 and 2, `fromNode` and `toNode`, are both required; with neither given, `fromNode` is
// the one reported. Whether the named cards exist is not checked here, since an edge is read
// without sight of the document's nodes.
VoidResult finish_edge(CanvasEdge& edge, uint32_t seen, core::UuidGenerator& ids) {
    if (auto ok = require(seen, kEdgeFields, {1, 2}); !ok) return ok;
    if (!(seen & 1u)) edge.id = generate_canvas_edge_id(ids);
    return {};
}

namespace {

// Same sequence as read_node: walk, then check, then draw an id if none was given.
Result<CanvasEdge> read_edge(const Json& value, core::UuidGenerator& ids) {
    CanvasEdge edge;
    auto seen =
        walk_record(value, "struct CanvasEdge", kEdgeFields, edge.unknown_keys,
                    [&](size_t field, const Json& v) { return assign_edge_field(edge, field, v); });
    if (!seen) return std::unexpected(seen.error());
    if (auto ok = finish_edge(edge, *seen, ids); !ok) return std::unexpected(ok.error());
    return edge;
}

// --- document ---------------------------------------------------------------

constexpr std::array<FieldSpec, 2> kDocumentFields{{
    {{"nodes"}},
    {{"edges"}},
}};

// Appends items in input order and stops at the first that fails. Earlier items stay in `out`,
// which does no harm as the caller then drops the whole document.
template <typename T, typename ReadOne>
VoidResult read_list(std::string_view field, const Json& value, CowList<T>& out,
                     ReadOne&& read_one) {
    if (!value.is_array()) return wrong_type(field, value, "a sequence");
    for (size_t i = 0; i < value.size(); ++i) {
        auto item = read_one(value[i]);
        if (!item) {
            // The index counts from 0, so a fault in the third card is reported under "nodes[2]".
            return std::unexpected(
                std::move(item.error()).context(fmt::format("Failed to read {}[{}]", field, i)));
        }
        out.push_back(std::move(*item));
    }
    return {};
}

// Marks syntax errors with their own context, apart from the errors about fields and types that
// come later from the record readers.
Result<Json> parse(std::string_view text) {
    auto json = core::parse_json_strict(text);
    if (!json) return std::unexpected(std::move(json.error()).context("Invalid canvas JSON"));
    return json;
}

}  // namespace

float clamp_to_float(double value) {
    // Values beyond the float range are clamped so that the written file
    // reads back.
    if (value > FLT_MAX) return FLT_MAX;
    // Infinities are clamped by these comparisons as well. NaN compares false with both bounds and
    // passes through the cast as NaN.
    if (value < -FLT_MAX) return -FLT_MAX;
    // In range by now, so the cast just rounds to a neighbouring float; converting a double beyond
    // the float range would be undefined. For example, 1e39 has already returned as FLT_MAX.
    return static_cast<float>(value);
}

// The value doubles as the "unknown key" answer of field_index, so both must take their sizes from
// the same tables. Path leaves the switch for the return at the end, which gives the function a
// result on all routes.
size_t field_count(RecordKind kind) {
    switch (kind) {
        case RecordKind::Document:
            return kDocumentFields.size();
        case RecordKind::Node:
            return kNodeFields.size();
        case RecordKind::Edge:
            return kEdgeFields.size();
        case RecordKind::Path:
            break;
    }
    return kPathFields.size();
}

// Aliases give the same index as the written name: for an edge "from", "from_node" and "fromNode"
// all give 1. Matching is exact, so a different letter case makes the key unknown.
size_t field_index(RecordKind kind, std::string_view key) {
    switch (kind) {
        case RecordKind::Document:
            return lookup(kDocumentFields, key);
        case RecordKind::Node:
            return lookup(kNodeFields, key);
        case RecordKind::Edge:
            return lookup(kEdgeFields, key);
        case RecordKind::Path:
            break;
    }
    return lookup(kPathFields, key);
}

// Turns a scalar into text, for fields that are kept as strings but may arrive as numbers: 16
// becomes "16" and null becomes an absent value. Arrays and objects are errors. The message has no
// field name, which read_string_or_number adds.
Result<std::optional<std::string>> deserialize_opt_string_or_number(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return std::nullopt;
        case Json::value_t::string:
            return value.get<std::string>();
        // Booleans become the words "true" and "false".
        case Json::value_t::boolean:
            return std::string(value.get<bool>() ? "true" : "false");
        case Json::value_t::number_integer:
            return fmt::format("{}", value.get<int64_t>());
        // Unsigned values have their own case because those above the int64_t range would turn
        // negative if read as signed.
        case Json::value_t::number_unsigned:
            return fmt::format("{}", value.get<uint64_t>());
        case Json::value_t::number_float:
            // The shortest digits that read back to the same double, in plain
            // notation: 1e25 gives 1 and 25 zeros, not the binary value's digits.
            return plain_decimal(value.get<double>());
        default:
            return core::fail(fmt::format("invalid type: {}, expected a string, number, or null",
                                          json_kind(value)));
    }
}

// Takes an object or an array of fields in declared order; the generator is used when the card has
// no id.
Result<CanvasNode> canvas_node_from_json(const Json& value, core::UuidGenerator& ids) {
    return read_node(value, ids);
}

// Accepts the same two forms as the card reader; an edge without an id gets one from `ids`.
Result<CanvasEdge> canvas_edge_from_json(const Json& value, core::UuidGenerator& ids) {
    return read_edge(value, ids);
}

// Neither list is required, so {} reads as an empty document. Cards and connectors draw their
// missing ids from the one generator passed in. An error inside an item travels up through
// read_list, which adds the list name and index, and no partly filled document is returned.
Result<CanvasDocument> canvas_document_from_json(const Json& value, core::UuidGenerator& ids) {
    CanvasDocument doc;
    auto seen = walk_record(value, "struct CanvasDocument", kDocumentFields, doc.unknown_keys,
                            [&](size_t field, const Json& v) -> VoidResult {
                                // The order is that of kDocumentFields: 0 is `nodes`, and the
                                // remaining index can only be `edges`.
                                if (field == 0) {
                                    return read_list("nodes", v, doc.nodes, [&](const Json& item) {
                                        return read_node(item, ids);
                                    });
                                }
                                return read_list("edges", v, doc.edges, [&](const Json& item) {
                                    return read_edge(item, ids);
                                });
                            });
    if (!seen) return std::unexpected(seen.error());
    return doc;
}

// The fast reader gives a document or nothing, never a reason. When it gives nothing, the text is
// parsed again into a JSON tree so that the general reader can produce the error, which makes
// invalid input slower to read than valid input.
Result<CanvasDocument> read_canvas_document(std::string_view text, core::UuidGenerator& ids) {
    if (auto doc = read_canvas_document_fast(text, ids)) return std::move(*doc);
    auto json = parse(text);
    if (!json) return std::unexpected(json.error());
    return canvas_document_from_json(*json, ids);
}

// Tries the file as a stream first and reads it whole only when that gives no document. The inner
// block closes the stream and frees its buffer before the second attempt begins.
Result<CanvasDocument> read_canvas_document_file(const std::filesystem::path& path,
                                                 core::UuidGenerator& ids) {
    {
        // One MiB, declared before the stream because locals are destroyed in reverse order: the
        // stream uses this memory until it is gone.
        std::vector<char> buffer(1 << 20);
        std::ifstream in;
        // The buffer has to be set before the file is opened; some standard libraries ignore it
        // afterwards.
        in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        in.open(path, std::ios::binary);
        // A failed open is not reported here. It falls through to the whole-file read, whose error
        // carries the path.
        if (in) {
            if (auto doc = read_canvas_document_fast(in, ids)) return std::move(*doc);
        }
    }
    // Unreadable or not a canvas in the fast reader's terms: the whole text
    // gives the exact error.
    auto text = core::read_file_utf8(path);
    if (!text) {
        return std::unexpected(
            std::move(text.error())
                .context(fmt::format("Failed to read file at \"{}\"", path.string())));
    }
    // Goes through the text entry point, so the fast reader is tried once more on the loaded text
    // before the general one.
    return read_canvas_document(*text, ids);
}

// Reads a single card from its own JSON text. The fast reader handles whole documents, so this
// always builds a JSON tree.
Result<CanvasNode> read_canvas_node(std::string_view text, core::UuidGenerator& ids) {
    auto json = parse(text);
    if (!json) return std::unexpected(json.error());
    return read_node(*json, ids);
}

// The counterpart for one connector: syntax errors carry the "Invalid canvas JSON" context, while
// field errors come back as read_edge gives them.
Result<CanvasEdge> read_canvas_edge(std::string_view text, core::UuidGenerator& ids) {
    auto json = parse(text);
    if (!json) return std::unexpected(json.error());
    return read_edge(*json, ids);
}

}  // namespace ombrix::canvas
