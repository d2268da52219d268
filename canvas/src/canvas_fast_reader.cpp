// The fast front end of the canvas reader: builds the document straight from
// the JSON parser's events instead of from a JSON tree, which saves most of
// the allocations when a large board opens. It applies the general reader's
// rules (the same field tables and assign functions) and gives up on the
// first problem; the general reader then produces the error message.
#include <nlohmann/json.hpp>

#include <variant>
#include <vector>

#include "canvas_reader_internal.hpp"
#include "ombrix/core/json_object_keys.hpp"

namespace ombrix::canvas {

namespace {

using core::Json;

enum class FrameKind {
    Document,
    List,     // the "nodes", "edges" or "vectorPaths" array
    Record,   // one card, connector or vector path
    Points,   // the "points" array of a vector path
    Point,    // one [x, y] pair
    Capture,  // the value of an unknown key
};

struct Frame {
    FrameKind kind = FrameKind::Document;
    RecordKind record = RecordKind::Document;  // the record (for lists: of the items)
    bool is_array = false;                     // a record given as an array of values
    size_t next_index = 0;                     // array form: the next value's field
    uint32_t seen = 0;                         // fields given so far
    size_t field = 0;                          // object form: the field of the next value
    bool unknown = false;                      // object form: the next value is an unknown key's
    std::string key;                           // that key; in a capture, the inner pending key
    std::string capture_key;                   // the unknown key a capture belongs to
    std::variant<std::monostate, CanvasNode, CanvasEdge, CanvasVectorPath> value;
    std::vector<CanvasVectorPath> paths;
    std::vector<Point> points;
    float pair[2] = {0.0f, 0.0f};
    Json captured;
    std::vector<Json*> capture_stack;
    // The keys met in each object of `capture_stack` (unused for arrays).
    std::vector<core::JsonObjectKeys> capture_keys;
    core::JsonObjectKeys unknown_names;  // the unknown keys met in a record
};

class FastReader : public nlohmann::json_sax<Json> {
public:
    explicit FastReader(core::UuidGenerator& ids) : ids_(ids) { frames_.reserve(16); }

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override { return scalar(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool start_object(std::size_t) override { return start(false); }
    bool start_array(std::size_t) override { return start(true); }
    bool key(string_t& k) override;
    bool end_object() override { return end(); }
    bool end_array() override { return end(); }

    CanvasDocument take() { return std::move(doc_); }

private:
    // Where the next value of the top frame goes: a field index, or
    // field_count(kind) for an unknown key's value. False when the record
    // has no room for it.
    bool next_field(Frame& f, size_t& field) {
        if (f.is_array) {
            field = f.next_index++;
            if (field >= field_count(f.record)) return false;
            f.seen |= 1u << field;
            return true;
        }
        field = f.unknown ? field_count(f.record) : f.field;
        return true;
    }

    bool start(bool array);
    bool scalar(Json value);
    bool end();
    bool assign(Frame& f, size_t field, const Json& value);
    void push(FrameKind kind, RecordKind record, bool is_array) {
        Frame& f = frames_.emplace_back();
        f.kind = kind;
        f.record = record;
        f.is_array = is_array;
        if (kind == FrameKind::Record) {
            if (record == RecordKind::Node) f.value.emplace<CanvasNode>();
            if (record == RecordKind::Edge) f.value.emplace<CanvasEdge>();
            if (record == RecordKind::Path) f.value.emplace<CanvasVectorPath>();
        }
    }
    UnknownKeys* unknown_keys_of(Frame& f) {
        if (f.kind == FrameKind::Document) return &doc_.unknown_keys;
        if (auto* node = std::get_if<CanvasNode>(&f.value)) return &node->unknown_keys;
        if (auto* edge = std::get_if<CanvasEdge>(&f.value)) return &edge->unknown_keys;
        return &std::get<CanvasVectorPath>(f.value).unknown_keys;
    }

    // Open JSON containers: one per frame, a capture's own included.
    size_t depth() const {
        if (frames_.empty()) return 0;
        const Frame& top = frames_.back();
        return frames_.size() - 1 + (top.kind == FrameKind::Capture ? top.capture_stack.size() : 1);
    }

    core::UuidGenerator& ids_;
    CanvasDocument doc_;
    std::vector<Frame> frames_;
    bool root_seen_ = false;
};

bool FastReader::key(string_t& k) {
    Frame& f = frames_.back();
    if (f.kind == FrameKind::Capture) {
        if (!f.capture_keys.back().add(k)) return false;
        f.key = std::move(k);
        return true;
    }
    size_t field = field_index(f.record, k);
    if (field < field_count(f.record)) {
        if (f.seen & (1u << field)) return false;
        f.seen |= 1u << field;
        f.field = field;
        f.unknown = false;
        return true;
    }
    if (!f.unknown_names.add(k)) return false;
    f.unknown = true;
    f.key = std::move(k);
    return true;
}

// Appends to a captured object: its key was checked when it was read, so
// without the ordered map's own search.
Json* append_member(Json& object, std::string&& key, Json value) {
    auto& members = *object.get_ptr<Json::object_t*>();
    members.emplace_back(std::move(key), std::move(value));
    return &members.back().second;
}

bool FastReader::start(bool array) {
    // Nested as deep as the strict reader allows, no deeper.
    if (depth() >= core::kDefaultJsonMaxDepth) return false;
    if (frames_.empty()) {
        if (root_seen_) return false;
        root_seen_ = true;
        push(FrameKind::Document, RecordKind::Document, array);
        return true;
    }
    Frame& f = frames_.back();
    switch (f.kind) {
        case FrameKind::Capture: {
            Json* parent = f.capture_stack.back();
            Json made = array ? Json::array() : Json::object();
            Json* placed;
            if (parent->is_array()) {
                parent->push_back(std::move(made));
                placed = &parent->back();
            } else {
                placed = append_member(*parent, std::move(f.key), std::move(made));
            }
            f.capture_stack.push_back(placed);
            f.capture_keys.emplace_back();
            return true;
        }
        case FrameKind::List:
            push(FrameKind::Record, f.record, array);
            return true;
        case FrameKind::Points:
            if (!array) return false;
            push(FrameKind::Point, RecordKind::Path, true);
            return true;
        case FrameKind::Point:
            return false;
        case FrameKind::Document:
        case FrameKind::Record:
            break;
    }
    size_t field = 0;
    if (!next_field(f, field)) return false;
    if (field == field_count(f.record)) {
        std::string key = std::move(f.key);
        Frame& capture = frames_.emplace_back();
        capture.kind = FrameKind::Capture;
        capture.capture_key = std::move(key);
        capture.captured = array ? Json::array() : Json::object();
        capture.capture_stack.push_back(&capture.captured);
        capture.capture_keys.emplace_back();
        return true;
    }
    if (!array) return false;  // no known field takes an object
    if (f.record == RecordKind::Document) {
        push(FrameKind::List, field == 0 ? RecordKind::Node : RecordKind::Edge, false);
        return true;
    }
    if (f.record == RecordKind::Node && field == 12) {
        push(FrameKind::List, RecordKind::Path, false);
        return true;
    }
    if (f.record == RecordKind::Path && field == 0) {
        push(FrameKind::Points, RecordKind::Path, false);
        return true;
    }
    return false;
}

bool FastReader::scalar(Json value) {
    if (frames_.empty()) return false;
    Frame& f = frames_.back();
    switch (f.kind) {
        case FrameKind::Capture: {
            Json* parent = f.capture_stack.back();
            if (parent->is_array()) {
                parent->push_back(std::move(value));
            } else {
                append_member(*parent, std::move(f.key), std::move(value));
            }
            return true;
        }
        case FrameKind::Point:
            if (f.next_index >= 2 || !value.is_number()) return false;
            f.pair[f.next_index++] = clamp_to_float(value.get<double>());
            return true;
        case FrameKind::List:
        case FrameKind::Points:
            return false;
        case FrameKind::Document:
        case FrameKind::Record:
            break;
    }
    size_t field = 0;
    if (!next_field(f, field)) return false;
    if (field == field_count(f.record)) {
        unknown_keys_of(f)->emplace_back(std::move(f.key), std::move(value));
        return true;
    }
    return assign(f, field, value);
}

bool FastReader::assign(Frame& f, size_t field, const Json& value) {
    if (auto* node = std::get_if<CanvasNode>(&f.value)) {
        return assign_node_field(*node, field, value).has_value();
    }
    if (auto* edge = std::get_if<CanvasEdge>(&f.value)) {
        return assign_edge_field(*edge, field, value).has_value();
    }
    if (auto* path = std::get_if<CanvasVectorPath>(&f.value)) {
        return assign_path_field(*path, field, value).has_value();
    }
    return false;  // "nodes" and "edges" take an array only
}

bool FastReader::end() {
    Frame& f = frames_.back();
    switch (f.kind) {
        case FrameKind::Capture: {
            f.capture_stack.pop_back();
            f.capture_keys.pop_back();
            if (!f.capture_stack.empty()) return true;
            std::string key = std::move(f.capture_key);
            Json captured = std::move(f.captured);
            frames_.pop_back();
            unknown_keys_of(frames_.back())->emplace_back(std::move(key), std::move(captured));
            return true;
        }
        case FrameKind::Point: {
            if (f.next_index != 2) return false;
            Point p{f.pair[0], f.pair[1]};
            frames_.pop_back();
            frames_.back().points.push_back(p);
            return true;
        }
        case FrameKind::Points: {
            std::vector<Point> points = std::move(f.points);
            frames_.pop_back();
            std::get<CanvasVectorPath>(frames_.back().value).points = std::move(points);
            return true;
        }
        case FrameKind::List: {
            if (f.record == RecordKind::Path) {
                std::vector<CanvasVectorPath> paths = std::move(f.paths);
                frames_.pop_back();
                std::get<CanvasNode>(frames_.back().value).vector_paths = std::move(paths);
            } else {
                frames_.pop_back();
            }
            return true;
        }
        case FrameKind::Record: {
            if (auto* node = std::get_if<CanvasNode>(&f.value)) {
                if (!finish_node(*node, f.seen, ids_)) return false;
                doc_.nodes.push_back(std::move(*node));
            } else if (auto* edge = std::get_if<CanvasEdge>(&f.value)) {
                if (!finish_edge(*edge, f.seen, ids_)) return false;
                doc_.edges.push_back(std::move(*edge));
            } else {
                if (!finish_path(f.seen)) return false;
                CanvasVectorPath path = std::move(std::get<CanvasVectorPath>(f.value));
                frames_.pop_back();
                frames_.back().paths.push_back(std::move(path));
                return true;
            }
            frames_.pop_back();
            return true;
        }
        case FrameKind::Document:
            frames_.pop_back();
            return true;
    }
    return false;
}

}  // namespace

std::optional<CanvasDocument> read_canvas_document_fast(std::string_view text,
                                                        core::UuidGenerator& ids) {
    FastReader reader(ids);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &reader, Json::input_format_t::json, true)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return reader.take();
}

std::optional<CanvasDocument> read_canvas_document_fast(std::istream& in,
                                                        core::UuidGenerator& ids) {
    FastReader reader(ids);
    try {
        if (!Json::sax_parse(in, &reader, Json::input_format_t::json, true)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return reader.take();
}

}  // namespace ombrix::canvas
