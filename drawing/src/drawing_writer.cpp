#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "ombrix/core/json.hpp"
#include "ombrix/core/large_buffer.hpp"
#include "ombrix/drawing/drawing_document.hpp"

namespace ombrix::drawing {

namespace {

// The `.draw` text is written straight into one buffer sized up front: a
// drawing of many strokes holds hundreds of thousands of numbers. The
// layout is the pretty writer's (`core::write_json_pretty`), which the tests
// hold it to.

constexpr std::string_view kShapeOpen = "    {\n      \"tool\": \"";
constexpr std::string_view kPointsOpen = "\",\n      \"points\": ";
constexpr std::string_view kPointOpen = "        [\n          ";
constexpr std::string_view kCoordSeparator = ",\n          ";
constexpr std::string_view kPointClose = "\n        ]";
constexpr std::string_view kColor = ",\n      \"color\": ";
constexpr std::string_view kStrokeWidth = ",\n      \"stroke_width\": ";
constexpr std::string_view kText = ",\n      \"text\": ";
constexpr std::string_view kShapeClose = "\n    }";

// Room for one shape's text, never less than it needs: every fixed piece,
// the widest numbers, and a label escaped at worst (a control byte becomes
// six characters).
size_t shape_bound(const DrawShape& shape) {
    constexpr size_t fixed = kShapeOpen.size() + 6 /* longest tool name */ + kPointsOpen.size() +
                             2 + 16 /* "[\n" … "\n      ]" */ + kColor.size() + 10 +
                             kStrokeWidth.size() + core::kJsonFloatMaxChars + kText.size() +
                             kShapeClose.size() + 2 /* ",\n" */;
    constexpr size_t per_point = kPointOpen.size() + 2 * core::kJsonFloatMaxChars +
                                 kCoordSeparator.size() + kPointClose.size() + 2;
    const size_t text = shape.text ? shape.text->size() * 6 + 2 : 4;
    return fixed + shape.points.size() * per_point + text;
}

class Writer {
public:
    explicit Writer(char* at) : at_(at) {}
    char* end() const { return at_; }

    void put(std::string_view piece) {
        std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
    }
    void put_float(float value) { at_ = core::write_json_float(at_, static_cast<double>(value)); }
    void put_uint(uint32_t value) { at_ = std::to_chars(at_, at_ + 10, value).ptr; }

    void put_shape(const DrawShape& shape) {
        put(kShapeOpen);
        put(draw_tool_name(shape.tool));
        put(kPointsOpen);
        if (shape.points.empty()) {
            put("[]");
        } else {
            put("[\n");
            for (size_t i = 0; i < shape.points.size(); ++i) {
                put(kPointOpen);
                put_float(shape.points[i].x);
                put(kCoordSeparator);
                put_float(shape.points[i].y);
                put(kPointClose);
                put(i + 1 < shape.points.size() ? ",\n" : "\n");
            }
            put("      ]");
        }
        put(kColor);
        put_uint(shape.color);
        put(kStrokeWidth);
        put_float(shape.stroke_width);
        put(kText);
        if (shape.text) {
            std::string escaped;
            core::append_json_string(escaped, *shape.text);
            put(escaped);
        } else {
            put("null");
        }
        put(kShapeClose);
    }

private:
    char* at_;
};

}  // namespace

std::string DrawingDocument::to_json_pretty() const {
    if (shapes.empty()) return "{\n  \"shapes\": []\n}";
    constexpr std::string_view open = "{\n  \"shapes\": [\n";
    constexpr std::string_view close = "  ]\n}";
    size_t bound = open.size() + close.size();
    for (const DrawShape& shape : shapes) bound += shape_bound(shape);
    std::string out;
    out.resize_and_overwrite(bound, [&](char* buffer, size_t) {
        core::prepare_large_buffer(buffer, bound);
        Writer w(buffer);
        w.put(open);
        for (size_t i = 0; i < shapes.size(); ++i) {
            w.put_shape(shapes[i]);
            w.put(i + 1 < shapes.size() ? ",\n" : "\n");
        }
        w.put(close);
        return static_cast<size_t>(w.end() - buffer);
    });
    return out;
}

}  // namespace ombrix::drawing
