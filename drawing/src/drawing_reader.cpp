/*
 * Turns JSON text into a drawing, or into a message that says what is wrong with it. A stack of
 * open containers tells the reader what the next value must be, and each shape is collected in
 * scratch members until its closing brace moves it into the document. The text first goes through
 * the one-pass scanner; if that does not accept it whole, a fresh reader takes it through the JSON
 * library, whose verdict counts. The first problem met is kept, and returning false from an event
 * stops the parse. A reader serves one parse, since nothing resets its state.
 */
#include "ombrix/drawing/drawing_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/core/json.hpp"
#include "ombrix/core/json_event_scanner.hpp"
#include "ombrix/core/json_object_keys.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::drawing {

namespace {

// Reads a drawing straight from the parser's events, without building a
// JSON tree first: a large drawing holds hundreds of thousands of numbers.
// Every check of the strict reader holds (one value, nothing but white
// space after it, no key repeated in any object).
class DrawingSax : public nlohmann::json_sax<core::Json> {
public:
    // Complete only after a parse that returned true; after a failure it may hold the shapes
    // finished before the problem.
    DrawingDocument& document() { return document_; }
    const std::string& problem() const { return problem_; }
    size_t error_position() const { return error_position_; }
    bool has_parse_error() const { return has_parse_error_; }

    bool null() override {
        switch (expected()) {
            case Expect::Text:
                // A null text means the same as leaving the key out.
                shape_.text.reset();
                return true;
            case Expect::Skip:
                return true;
            default:
                return fail_value("null");
        }
    }
    bool boolean(bool) override {
        // Booleans are accepted only as values of unknown keys, which are read past.
        return expected() == Expect::Skip ? true : fail_value("a boolean");
    }
    // A negative value passes no `whole`, so it is refused as a colour yet still serves as a
    // coordinate.
    bool number_integer(number_integer_t v) override {
        return number(static_cast<double>(v), v >= 0 ? std::optional<uint64_t>(v) : std::nullopt,
                      true);
    }
    bool number_unsigned(number_unsigned_t v) override {
        return number(static_cast<double>(v), v, true);
    }
    // Marked as not an integer, so a colour written as 255.0 is refused although its value is
    // whole.
    bool number_float(number_float_t v, const string_t&) override {
        return number(v, std::nullopt, false);
    }
    bool string(string_t& v) override {
        switch (expected()) {
            case Expect::Tool: {
                // Names must match exactly, case included: "Pen" is taken, "pen" is not.
                auto tool = draw_tool_from_name(v);
                if (!tool) return fail(fmt::format("unknown tool \"{}\"", v));
                shape_.tool = *tool;
                return true;
            }
            case Expect::Text:
                // The string may be moved from because the event hands it over as a mutable
                // reference; `ScannedDrawing` refills its own before each use.
                shape_.text = std::move(v);
                return true;
            case Expect::Skip:
                return true;
            default:
                return fail_value("a string");
        }
    }
    // JSON text has no binary values, but the interface requires the handler.
    bool binary(binary_t&) override { return fail("binary data"); }

    bool start_object(std::size_t) override {
        // Checked before anything else, so objects and arrays inside ignored values count towards
        // the depth too.
        if (frames_.size() >= core::kDefaultJsonMaxDepth) return too_deep();
        switch (expected()) {
            case Expect::Root:
                frames_.push_back({Frame::Top});
                return true;
            case Expect::Shape:
                // Clears what the previous shape left behind; otherwise a shape without "text"
                // could take over an earlier one's.
                shape_ = DrawShape{};
                frames_.push_back({Frame::Shape});
                return true;
            case Expect::Skip:
                frames_.push_back({Frame::SkipObject});
                return true;
            default:
                return fail_value("an object");
        }
    }
    // Spots repeats in two ways: known keys by a bit in `seen`, others by a set of names. "color"
    // has bit 2, so its first appearance sets the value 4 in the mask and a second one finds it
    // set.
    bool key(string_t& k) override {
        Level& level = frames_.back();
        int bit = known_bit(level.frame, k);
        if (bit >= 0) {
            if (level.seen & (1u << bit)) return fail(fmt::format("key \"{}\" is repeated", k));
            level.seen |= 1u << bit;
        } else {
            if (!level.other_keys.add(k)) {
                return fail(fmt::format("key \"{}\" is repeated", k));
            }
        }
        // Stays -1 for an unknown key, which makes `expected` answer Skip for its value.
        level.pending = bit;
        return true;
    }
    bool end_object() override {
        const Level& level = frames_.back();
        if (level.frame == Frame::Shape) {
            // "text" is left out because it is optional. The top level has no such check, so an
            // object without "shapes" reads as an empty drawing.
            for (int bit : {kTool, kPoints, kColor, kStrokeWidth}) {
                if (!(level.seen & (1u << bit))) {
                    return fail(fmt::format("\"{}\" is missing", kShapeKeys[bit]));
                }
            }
            document_.shapes.push_back(std::move(shape_));
        }
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (frames_.size() >= core::kDefaultJsonMaxDepth) return too_deep();
        switch (expected()) {
            case Expect::Shapes:
                frames_.push_back({Frame::Shapes});
                return true;
            case Expect::Points:
                // Clearing keeps the capacity, so later shapes can fill the list without
                // allocating again.
                points_.clear();
                frames_.push_back({Frame::Points});
                return true;
            case Expect::Point:
                coords_ = 0;
                frames_.push_back({Frame::Point});
                return true;
            case Expect::Skip:
                frames_.push_back({Frame::SkipArray});
                return true;
            default:
                return fail_value("an array");
        }
    }
    bool end_array() override {
        // Copied, since the level is popped further down.
        Frame frame = frames_.back().frame;
        if (frame == Frame::Point) {
            // Catches points that are too short, such as [1]; a third number is already refused in
            // `number`.
            if (coords_ != 2) return fail("a point is not two numbers");
            points_.push_back(point_);
        } else if (frame == Frame::Points) {
            // Collected in a reused list, stored with one allocation.
            shape_.points.assign(points_.begin(), points_.end());
        }
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // A problem that a handler has already recorded is more precise, so it is not overwritten.
        if (!has_parse_error_ && problem_.empty()) {
            has_parse_error_ = true;
            error_position_ = position;
            problem_ = ex.what();
        }
        return false;
    }

private:
    // The kind of container a level stands for. The two Skip kinds lie under an unknown key, and
    // everything inside them is read past, though still checked for repeated keys and depth.
    enum class Frame : uint8_t { Top, Shapes, Shape, Points, Point, SkipObject, SkipArray };
    enum class Expect : uint8_t {
        Root,
        Shapes,
        Shape,
        Tool,
        Points,
        Point,
        Coord,
        Color,
        StrokeWidth,
        Text,
        Skip,
    };
    // Each constant is both an index into `kShapeKeys` and a bit number in `Level::seen`, so a new
    // key needs its place in both lists and in the loop bound of `known_bit`.
    static constexpr int kTool = 0, kPoints = 1, kColor = 2, kStrokeWidth = 3, kText = 4;
    static constexpr std::string_view kShapeKeys[] = {"tool", "points", "color", "stroke_width",
                                                      "text"};

    // One open object or array. The members after `frame` matter only for objects, where they
    // track the keys.
    struct Level {
        Frame frame;
        uint32_t seen = 0;                // known keys met, one bit each
        int pending = -1;                 // the known key whose value comes next
        core::JsonObjectKeys other_keys;  // other keys met (none in most files)
    };

    // Bits are local to the kind of object: bit 0 is "shapes" at the top level and "tool" inside a
    // shape. Elsewhere no key is known, so repeats there are found through `other_keys`.
    static int known_bit(Frame frame, std::string_view key) {
        if (frame == Frame::Top) return key == "shapes" ? 0 : -1;
        if (frame != Frame::Shape) return -1;
        for (int i = 0; i < 5; ++i) {
            if (kShapeKeys[i] == key) return i;
        }
        return -1;
    }

    // What the next value has to be, from where the parser stands.
    Expect expected() const {
        // After {"shapes":[{"tool": the stack is Top, Shapes, Shape, and the last has `pending` 0,
        // so the answer is Tool.
        if (frames_.empty()) return Expect::Root;
        const Level& level = frames_.back();
        switch (level.frame) {
            case Frame::Top:
                return level.pending == 0 ? Expect::Shapes : Expect::Skip;
            case Frame::Shapes:
                return Expect::Shape;
            case Frame::Shape:
                switch (level.pending) {
                    case kTool:
                        return Expect::Tool;
                    case kPoints:
                        return Expect::Points;
                    case kColor:
                        return Expect::Color;
                    case kStrokeWidth:
                        return Expect::StrokeWidth;
                    case kText:
                        return Expect::Text;
                    default:
                        return Expect::Skip;
                }
            case Frame::Points:
                return Expect::Point;
            case Frame::Point:
                return Expect::Coord;
            case Frame::SkipObject:
            case Frame::SkipArray:
                return Expect::Skip;
        }
        return Expect::Skip;
    }

    // Coordinates and widths are kept as floats; a number past their range
    // would become infinity and be written back as null, which no reader
    // takes, so the drawing would be lost on its next save.
    static bool fits_float(double value) { return std::isfinite(static_cast<float>(value)); }

    // Common end of the three number events. `whole` carries the exact unsigned value when there
    // is one, so the colour's range check does not depend on the double.
    bool number(double value, std::optional<uint64_t> whole, bool integer) {
        switch (expected()) {
            case Expect::Coord:
                // Tested before storing, or a third number would overwrite y.
                if (coords_ >= 2) return fail("a point is not two numbers");
                if (!fits_float(value)) return fail("a coordinate is out of range");
                (coords_ == 0 ? point_.x : point_.y) = static_cast<float>(value);
                ++coords_;
                return true;
            case Expect::StrokeWidth:
                if (!fits_float(value)) return fail("\"stroke_width\" is out of range");
                shape_.stroke_width = static_cast<float>(value);
                return true;
            case Expect::Color:
                // 4294967295 passes and 4294967296 does not; without this limit the cast below
                // would silently drop the upper bits.
                if (!integer || !whole || *whole > std::numeric_limits<uint32_t>::max()) {
                    return fail("\"color\" is not an integer from 0 to 4294967295");
                }
                shape_.color = static_cast<uint32_t>(*whole);
                return true;
            case Expect::Skip:
                return true;
            default:
                return fail_value("a number");
        }
    }

    // Words the message from what was expected here, so the handlers only have to name what came
    // instead.
    bool fail_value(std::string_view what) {
        switch (expected()) {
            case Expect::Root:
                return fail(fmt::format("the top level is {}, not an object", what));
            case Expect::Shapes:
                return fail(fmt::format("\"shapes\" is {}, not an array", what));
            case Expect::Shape:
                return fail(fmt::format("a shape is {}, not an object", what));
            case Expect::Tool:
                return fail(fmt::format("\"tool\" is {}, not a tool name", what));
            case Expect::Points:
                return fail(fmt::format("\"points\" is {}, not an array", what));
            case Expect::Point:
                return fail(fmt::format("a point is {}, not an array", what));
            case Expect::Coord:
                return fail(fmt::format("a coordinate is {}, not a number", what));
            case Expect::Color:
                return fail(fmt::format("\"color\" is {}, not an integer", what));
            case Expect::StrokeWidth:
                return fail(fmt::format("\"stroke_width\" is {}, not a number", what));
            case Expect::Text:
                return fail(fmt::format("\"text\" is {}, not a string or null", what));
            case Expect::Skip:
                break;
        }
        return true;
    }

    // Nested deeper than the strict reader takes, wherever it happens.
    bool too_deep() {
        // Set directly and not through `fail`, so the message carries no shape number.
        if (problem_.empty()) problem_ = "Invalid JSON: recursion limit exceeded";
        return false;
    }

    // Shapes are numbered from 1: with two finished, a problem inside the next reads "shape 3:
    // ...". An entry that is not an object never opens a Shape level, so its message has no
    // number.
    bool fail(std::string problem) {
        if (problem_.empty()) {
            // Searches the whole stack because the problem may lie deeper, for example in a point
            // within the shape's points.
            const bool in_shape = std::any_of(frames_.begin(), frames_.end(), [](const Level& l) {
                return l.frame == Frame::Shape;
            });
            problem_ = in_shape ? fmt::format("shape {}: {}", document_.shapes.size() + 1, problem)
                                : std::move(problem);
        }
        return false;
    }

    DrawingDocument document_;
    std::vector<Level> frames_;
    DrawShape shape_;
    std::vector<Point> points_;  // the points of the shape being read
    Point point_;
    // How many numbers the open point has so far; it also decides whether the next one is x or y.
    int coords_ = 0;
    std::string problem_;
    bool has_parse_error_ = false;
    size_t error_position_ = 0;
};

// Feeds the one-pass scanner's events to the drawing's reader: the same
// checks as through the JSON library, at a fraction of the cost per number.
class ScannedDrawing {
public:
    // Keeps only a reference, so the reader must outlive this adapter.
    explicit ScannedDrawing(DrawingSax& sax) : sax_(sax) {}

    bool null() { return sax_.null(); }
    bool boolean(bool v) { return sax_.boolean(v); }
    bool number_integer(int64_t v) { return sax_.number_integer(v); }
    bool number_unsigned(uint64_t v) { return sax_.number_unsigned(v); }
    bool number_float(double v) { return sax_.number_float(v, no_text_); }
    bool string(std::string_view v) {
        // The reader's handler wants a mutable string it may move from, so the view is copied.
        // Assigning anew also restores a string whose contents were moved away.
        text_.assign(v);
        return sax_.string(text_);
    }
    bool key(std::string_view v) {
        text_.assign(v);
        return sax_.key(text_);
    }
    bool start_object() { return sax_.start_object(kUnknownSize); }
    bool end_object() { return sax_.end_object(); }
    bool start_array() { return sax_.start_array(kUnknownSize); }
    bool end_array() { return sax_.end_array(); }

private:
    // The JSON library's convention for a container whose size is not known in advance; the reader
    // ignores the argument.
    static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);
    DrawingSax& sax_;
    std::string text_;
    const std::string no_text_;
};

}  // namespace

DrawingTextRead read_drawing_text(std::string_view text) {
    // Blank text gets its own result, so a caller can tell it from broken JSON.
    if (core::trim(text).empty()) return BlankDrawingText{};
    {
        // The fast path takes only what it reads whole; anything else is
        // read again below, which names the exact problem.
        DrawingSax scanned;
        ScannedDrawing events(scanned);
        try {
            // Whatever stops the scanner, an exception included, only leads to the second reading.
            // The half-filled reader is dropped with this block, so none of its shapes or problems
            // carry over.
            if (core::scan_json_events(text, events)) return std::move(scanned.document());
        } catch (const std::exception&) {}
    }
    DrawingSax sax;
    bool ok = false;
    try {
        // The closing `true` is the library's strict flag: anything but white space after the
        // first value is an error.
        ok = core::Json::sax_parse(text.begin(), text.end(), &sax, core::Json::input_format_t::json,
                                   true);
    } catch (const std::exception& ex) {
        return UnreadableDrawingText{fmt::format("Invalid JSON: {}", ex.what())};
    }
    if (ok) return std::move(sax.document());
    if (sax.has_parse_error()) {
        // Turns a position counted from 1 into an offset from 0: 5 becomes 4, and 0 stays 0
        // instead of wrapping round.
        size_t at = sax.error_position() == 0 ? 0 : sax.error_position() - 1;
        auto [line, column] = core::json_line_and_column(text, at);
        return UnreadableDrawingText{
            fmt::format("Invalid JSON at line {} column {}: {}", line, column, sax.problem())};
    }
    // The JSON itself was well formed up to here but a handler refused it; the message describes
    // the value and has no line or column.
    return UnreadableDrawingText{sax.problem()};
}

}  // namespace ombrix::drawing
