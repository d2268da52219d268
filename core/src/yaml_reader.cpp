// Builds a YamlNode tree from libyaml's parser events.
#include <yaml.h>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/large_buffer.hpp"
#include "ombrix/core/position_index.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::core {

namespace {

// libyaml reports standard tags in this long form, while the converter compares against the "!!"
// form.
constexpr std::string_view kStandardTagPrefix = "tag:yaml.org,2002:";

// Gives an empty string for a missing tag, "!!int" for the long form of that tag, and other tags
// unchanged. The result is a copy, so it outlives the event.
std::string short_tag(const yaml_char_t* tag) {
    if (!tag) return {};
    std::string_view full(reinterpret_cast<const char*>(tag));
    if (full.starts_with(kStandardTagPrefix)) {
        return fmt::format("!!{}", full.substr(kStandardTagPrefix.size()));
    }
    return std::string(full);
}

YamlScalarStyle scalar_style(yaml_scalar_style_t style) {
    switch (style) {
        case YAML_SINGLE_QUOTED_SCALAR_STYLE:
            return YamlScalarStyle::SingleQuoted;
        case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
            return YamlScalarStyle::DoubleQuoted;
        case YAML_LITERAL_SCALAR_STYLE:
            return YamlScalarStyle::Literal;
        case YAML_FOLDED_SCALAR_STYLE:
            return YamlScalarStyle::Folded;
        default:
            return YamlScalarStyle::Plain;
    }
}

// The view points into the event's own memory and is good only until the next call to
// EventParser::next; copy the name to keep it longer.
std::string_view anchor_name(const yaml_char_t* anchor) {
    return anchor ? std::string_view(reinterpret_cast<const char*>(anchor)) : std::string_view();
}

// Owns a parser and the current event so that every exit path frees them.
class EventParser {
public:
    // libyaml keeps a pointer to the input instead of copying it, so the text must outlive this
    // object. Setting the encoding skips libyaml's own detection.
    explicit EventParser(std::string_view text) {
        ok_ = yaml_parser_initialize(&parser_) != 0;
        if (ok_) {
            yaml_parser_set_input_string(
                &parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
            yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
        }
    }
    ~EventParser() {
        release_event();
        if (ok_) yaml_parser_delete(&parser_);
    }
    // A copy would free the same libyaml memory a second time.
    EventParser(const EventParser&) = delete;
    EventParser& operator=(const EventParser&) = delete;

    bool initialized() const { return ok_; }

    // Frees the previous event first, which ends the life of every pointer and view taken from it.
    // On failure has_event_ stays false, so no event is deleted later, and error() describes the
    // problem.
    bool next() {
        release_event();
        if (!yaml_parser_parse(&parser_, &event_)) return false;
        has_event_ = true;
        return true;
    }

    const yaml_event_t& event() const { return event_; }

    Error error() const {
        const char* problem = parser_.problem ? parser_.problem : "invalid YAML";
        // libyaml counts lines and columns from 0, the message from 1.
        const yaml_mark_t& mark = parser_.problem_mark;
        std::string message = fmt::format("YAML error at line {} column {}: {}", mark.line + 1,
                                          mark.column + 1, problem);
        if (parser_.context) message += fmt::format(" ({})", parser_.context);
        return Error(ErrorKind::Invalid, std::move(message));
    }

private:
    void release_event() {
        if (has_event_) yaml_event_delete(&event_);
        // Clearing the flag lets next() and the destructor both call this without deleting one
        // event twice.
        has_event_ = false;
    }

    yaml_parser_t parser_{};
    yaml_event_t event_{};
    bool ok_ = false;
    bool has_event_ = false;
};

// Size of a tree, the node itself included: count is its number of nodes, height its number of
// levels.
struct NodeShape {
    size_t count = 0;
    size_t height = 0;
};

// Visits the whole tree. For [a, [b]] it gives count 4 (two sequences, two scalars) and height 3.
NodeShape shape_of(const YamlNode& node) {
    NodeShape shape{1, 1};
    for (const auto& child : node.children) {
        NodeShape inner = shape_of(child);
        shape.count += inner.count;
        shape.height = std::max(shape.height, inner.height + 1);
    }
    return shape;
}

// Holds its own copy of the node, because the original moves on into the tree. The stored shape
// lets an alias be checked against the limits without walking that copy again.
struct Anchor {
    std::string name;
    YamlNode node;
    NodeShape shape;
};

Error error_at(const yaml_event_t& event, std::string_view what) {
    return Error(ErrorKind::Invalid,
                 fmt::format("YAML error at line {} column {}: {}", event.start_mark.line + 1,
                             event.start_mark.column + 1, what));
}

// Turns the flat run of events into a tree. open_ is a stack of collections not yet ended,
// innermost last: a start event pushes one, an end event pops it and hands it to its parent, and a
// node finished with the stack empty becomes the root. The root is moved out at the end, so a
// builder serves for one run.
class TreeBuilder {
public:
    // `text` is the whole input, looked at for the room the top collection
    // will need.
    TreeBuilder(const YamlLimits& limits, std::string_view text) : limits_(limits), text_(text) {}

    Result<YamlNode> run(EventParser& events) {
        if (!events.initialized()) return fail(ErrorKind::Io, "Could not start the YAML parser");
        int documents = 0;
        while (true) {
            if (!events.next()) return fail(events.error());
            const yaml_event_t& event = events.event();
            switch (event.type) {
                case YAML_STREAM_START_EVENT:
                case YAML_DOCUMENT_END_EVENT:
                case YAML_NO_EVENT:
                    break;
                case YAML_STREAM_END_EVENT:
                    // Empty text, or text with nothing but comments, reaches the stream's end
                    // without a document start.
                    if (documents == 0 || !root_)
                        return fail(ErrorKind::Invalid, "The text holds no YAML document");
                    return std::move(*root_);
                case YAML_DOCUMENT_START_EVENT:
                    // Stops at the second document's start, before its nodes could replace root_.
                    if (++documents > 1) return fail(error_at(event, "more than one document"));
                    break;
                case YAML_SCALAR_EVENT: {
                    YamlNode node;
                    node.tag = short_tag(event.data.scalar.tag);
                    node.text.assign(reinterpret_cast<const char*>(event.data.scalar.value),
                                     event.data.scalar.length);
                    node.style = scalar_style(event.data.scalar.style);
                    if (auto done = finish(std::move(node), anchor_name(event.data.scalar.anchor),
                                           1, event);
                        !done)
                        return fail(std::move(done.error()));
                    break;
                }
                case YAML_SEQUENCE_START_EVENT:
                case YAML_MAPPING_START_EVENT: {
                    bool is_sequence = event.type == YAML_SEQUENCE_START_EVENT;
                    // The new collection would be level open_.size() + 1. With max_depth 2, [[a]]
                    // passes and a third bracket fails. The check comes before anything is
                    // allocated for it.
                    if (open_.size() + 1 > limits_.max_depth) {
                        return fail(error_at(event, "nesting too deep"));
                    }
                    Open open;
                    open.node.kind =
                        is_sequence ? YamlNode::Kind::Sequence : YamlNode::Kind::Mapping;
                    open.node.tag = short_tag(is_sequence ? event.data.sequence_start.tag
                                                          : event.data.mapping_start.tag);
                    // Copied into a string, since the start event is gone by the time the end
                    // event needs the name.
                    open.anchor = anchor_name(is_sequence ? event.data.sequence_start.anchor
                                                          : event.data.mapping_start.anchor);
                    // Room for a typical front matter without regrowing; the top
                    // collection gets room for what its lines announce.
                    if (open_.empty() && !root_) {
                        // Twice the line count because a mapping entry takes two children, its key
                        // and its value. This is only a guess at the size: when it falls short,
                        // place() grows the buffer.
                        reserve_children(open.node.children,
                                         std::max<size_t>(16, 2 * entry_lines(text_)));
                    } else {
                        open.node.children.reserve(is_sequence ? 4 : 16);
                    }
                    open_.push_back(std::move(open));
                    break;
                }
                case YAML_SEQUENCE_END_EVENT:
                case YAML_MAPPING_END_EVENT: {
                    // libyaml reports an end only for a collection it has started, so the stack is
                    // not empty here.
                    Open open = std::move(open_.back());
                    open_.pop_back();
                    // Height 0 makes finish() measure the tree, and only if there is an anchor.
                    if (auto done = finish(std::move(open.node), open.anchor, 0, event); !done) {
                        return fail(std::move(done.error()));
                    }
                    break;
                }
                case YAML_ALIAS_EVENT: {
                    std::string_view name = anchor_name(event.data.alias.anchor);
                    // Anchors are recorded when their node is finished, so an alias inside the
                    // collection it names does not find that collection, and a tree can never
                    // contain itself.
                    const size_t found = find_anchor(name);
                    if (found == PositionIndex::npos) {
                        return fail(error_at(event, fmt::format("unknown anchor \"{}\"", name)));
                    }
                    const Anchor* it = &anchors_[found];
                    // Charged before the copy is made, so a small text whose aliases multiply
                    // fails here instead of filling memory. The total runs over the whole
                    // document.
                    copied_nodes_ += it->shape.count;
                    if (copied_nodes_ > limits_.max_copied_nodes) {
                        return fail(error_at(event, "anchors and aliases copy too many nodes"));
                    }
                    // The copy's levels come on top of the open ones: inside two open collections,
                    // an anchored tree of height 3 reaches level 5.
                    if (open_.size() + it->shape.height > limits_.max_depth) {
                        return fail(error_at(event, "nesting too deep"));
                    }
                    // A full copy, so the anchor stays usable for further aliases.
                    place(YamlNode(it->node));
                    break;
                }
            }
        }
    }

private:
    struct Open {
        YamlNode node;
        std::string anchor;
    };

    // Places a finished node; `height` is known for scalars (1) and
    // computed for collections only when an anchor needs it.
    VoidResult finish(YamlNode node, std::string_view anchor, size_t height,
                      const yaml_event_t& event) {
        if (!anchor.empty()) {
            // For &a [&b x] the budget is charged 1 node when x is finished and 2 more when the
            // sequence is, 3 in all, even if no alias follows.
            NodeShape shape = height == 1 ? NodeShape{1, 1} : shape_of(node);
            // The anchor keeps a copy, which counts against the same budget
            // as the copies its aliases make (nested anchors copy a tree
            // many times over).
            copied_nodes_ += shape.count;
            if (copied_nodes_ > limits_.max_copied_nodes) {
                return fail(error_at(event, "anchors and aliases copy too many nodes"));
            }
            // A later anchor of the same name wins.
            const size_t found = find_anchor(anchor);
            if (found != PositionIndex::npos) {
                // Overwritten in place, so the position held by the index still fits the name.
                // Aliases seen earlier keep their own copies of the old node.
                anchors_[found].node = node;
                anchors_[found].shape = shape;
            } else {
                anchors_.push_back(Anchor{std::string(anchor), node, shape});
                // Stores the position of the element just added. Anchors are never removed or
                // reordered, which keeps such positions right.
                anchor_index_.insert(anchor, anchors_.size() - 1);
            }
        }
        // Comes last because the move empties node, which the anchor has to copy first.
        place(std::move(node));
        return {};
    }

    // Adds to the innermost open collection. Keys and values arrive as separate nodes, so a
    // mapping's children alternate: {a: 1, b: 2} is stored as a, 1, b, 2.
    void place(YamlNode node) {
        if (open_.empty()) {
            root_ = std::move(node);
            return;
        }
        auto& children = open_.back().node.children;
        // Growing before push_back keeps the vector from reallocating by itself, which would
        // bypass the prepared buffer.
        if (children.size() == children.capacity()) grow(children);
        children.push_back(std::move(node));
    }

    // Doubles the room of a collection's children. Fresh memory is costly
    // page by page: a big new buffer is readied in one call before the
    // children move into it.
    static void grow(std::vector<YamlNode>& children) {
        // The minimum of 4 gets an empty buffer started, as doubling 0 stays 0.
        reserve_children(children, std::max<size_t>(4, children.capacity() * 2));
    }

    // How many lines start with something other than white space or a
    // comment: each entry of a top block collection (a key with its value,
    // or an item) starts such a line, and other lines rarely do.
    static size_t entry_lines(std::string_view text) {
        size_t count = 0;
        for (size_t start = 0; start < text.size();) {
            const char c = text[start];
            // Adds 1 or 0, judged by the line's first character alone. A key "a: 1", an indented
            // "b: 2", a comment and a key "d: 3" on four lines count as 2.
            count += c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#';
            const size_t end = text.find('\n', start);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return count;
    }

    // room must be at least the number of children present, or the moves below would make the new
    // vector reallocate and lose the prepared memory.
    static void reserve_children(std::vector<YamlNode>& children, size_t room) {
        std::vector<YamlNode> bigger;
        bigger.reserve(room);
        prepare_large_buffer(reinterpret_cast<char*>(bigger.data()),
                             bigger.capacity() * sizeof(YamlNode));
        std::move(children.begin(), children.end(), std::back_inserter(bigger));
        children = std::move(bigger);
    }

    size_t find_anchor(std::string_view name) const {
        // The index deals in positions; the callback supplies the name stored at a position so
        // that it can be compared with the one sought.
        return anchor_index_.find(name,
                                  [&](size_t k) { return std::string_view(anchors_[k].name); });
    }

    // Held by reference, so the limits must outlive the builder.
    const YamlLimits& limits_;
    std::string_view text_;
    std::vector<Open> open_;
    // One per name, the latest of each, found through the index.
    std::vector<Anchor> anchors_;
    PositionIndex anchor_index_;
    std::optional<YamlNode> root_;
    size_t copied_nodes_ = 0;
};

}  // namespace

// Tells a null without converting the node. The spellings repeat those in classify_plain_scalar,
// so a change to one list belongs in the other as well. A quoted "null" or a tagged scalar does
// not count.
bool YamlNode::is_plain_null() const {
    if (!is_scalar() || !tag.empty() || style != YamlScalarStyle::Plain) return false;
    return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// The text has to stay alive only during this call, because the returned nodes hold copies of
// their strings.
Result<YamlNode> parse_yaml_node(std::string_view text, const YamlLimits& limits) {
    EventParser events(text);
    TreeBuilder builder(limits, text);
    return builder.run(events);
}

// Syntax first, then types. Errors from the first stage name a line and column; those from the
// conversion do not, since the nodes are given no position.
Result<YamlValue> parse_yaml_document(std::string_view text, const YamlLimits& limits) {
    auto node = parse_yaml_node(text, limits);
    if (!node) return fail(std::move(node.error()));
    return to_yaml_value(*node);
}

}  // namespace ombrix::core
