// Library text in the public .excalidrawlib format to canvas assets.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/lines.hpp"

namespace ombrix::canvas {

namespace {

using core::Json;

// Order matters: the entry at index i has the palette code '1' + i, as map_hex_to_palette_code
// returns it.
constexpr std::array<std::array<int, 3>, 6> kPaletteRgb = {{
    {243, 139, 168},
    {250, 179, 135},
    {249, 226, 175},
    {166, 227, 161},
    {137, 180, 250},
    {203, 166, 247},
}};

// The colour text after trimming and removing leading "#".
std::string_view colour_digits(std::string_view text) {
    text = core::trim(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    return text;
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Reads the first six digits and ignores what follows, so "ffc9c980" gives the same value as
// "ffc9c9". Three-digit shorthand is too short and gives nothing.
std::optional<Rgb> read_six_hex(std::string_view digits) {
    if (digits.size() < 6 || core::ascii_iequals(digits, "transparent")) return std::nullopt;
    Rgb value = 0;
    for (char c : digits.substr(0, 6)) {
        auto d = hex_digit(c);
        if (!d) return std::nullopt;
        value = value * 16 + static_cast<Rgb>(*d);
    }
    return value;
}

// Field access that treats anything but an object as having no keys.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &it.value();
}

// The view points into the JSON value, so it must not outlive the parsed document.
std::optional<std::string_view> text_member(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return std::string_view(value->get_ref<const std::string&>());
}

// A number as a 32-bit float, clamped to the float range; 0 when missing or
// not a number.
float number_or_zero(const Json* value) {
    if (!value || !value->is_number()) return 0.0f;
    // Clamping comes before the cast because converting a double outside the float range is
    // undefined behaviour.
    return static_cast<float>(std::clamp(value->get<double>(), -double{FLT_MAX}, double{FLT_MAX}));
}

// Holds a pointer into the parsed JSON, so the document must outlive the element.
struct Element {
    const Json* json;
    std::string type;
    float x, y, width, height;
};

// An element without a type is read as a rectangle, and missing sizes become 0.
Element read_element(const Json& json) {
    auto type = text_member(json, "type");
    return {&json,
            type ? std::string(*type) : std::string("rectangle"),
            number_or_zero(member(json, "x")),
            number_or_zero(member(json, "y")),
            number_or_zero(member(json, "width")),
            number_or_zero(member(json, "height"))};
}

// Starts inverted at the infinities, so the first point added sets both the minimum and the
// maximum.
struct Bounds {
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();

    void add(float x, float y) {
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
};

bool is_stroke_kind(const std::string& type) {
    return type == "line" || type == "arrow" || type == "freedraw";
}

// These prefixes match the fallback names built in parse_excalidrawlib_json. Change them together,
// or numbered placeholders will be taken for real names.
bool is_generic_name(std::string_view name) {
    return name.starts_with("Excalidraw 素材 #") || name.starts_with("素材 #");
}

// The type matters only when there is exactly one drawing element.
std::string_view kind_word(size_t drawing_count, const std::string& type) {
    if (drawing_count > 1) return "组合图形";
    if (drawing_count == 0) return "矢量图形";
    if (type == "line" || type == "arrow") return "箭头 / 连线";
    if (type == "diamond") return "菱形 / 关系";
    if (type == "ellipse") return "椭圆节点";
    if (type == "freedraw") return "手绘图形";
    if (type == "rectangle") return "矩形框";
    return "矢量图形";
}

// The first 16 characters of a line, with "…" when it had more.
std::string cut_name(std::string_view line) {
    size_t end = 0;
    size_t count = 0;
    while (end < line.size() && count < 16) {
        // Advances by whole UTF-8 sequences and never past the end of the line, even if the last
        // sequence is incomplete.
        end += std::min(core::utf8_sequence_length(static_cast<unsigned char>(line[end])),
                        line.size() - end);
        ++count;
    }
    std::string out(line.substr(0, end));
    if (end < line.size()) out += "…";
    return out;
}

// The outline of one drawing element, in library coordinates; nothing for
// kinds that have none (images, frames) and strokes of fewer than two points.
std::optional<CanvasVectorPath> element_outline(const Element& e, std::vector<Point>& points_out) {
    // The caller reuses this buffer between elements, so old points must go before any are added.
    points_out.clear();
    bool closed = true;
    if (e.type == "rectangle") {
        points_out = {{e.x, e.y},
                      {e.x + e.width, e.y},
                      {e.x + e.width, e.y + e.height},
                      {e.x, e.y + e.height}};
    } else if (e.type == "diamond") {
        points_out = {{e.x + e.width / 2, e.y},
                      {e.x + e.width, e.y + e.height / 2},
                      {e.x + e.width / 2, e.y + e.height},
                      {e.x, e.y + e.height / 2}};
    } else if (e.type == "ellipse") {
        // Approximates the ellipse with 20 points, one every 18 degrees. The last is not a repeat
        // of the first, since closed joins them.
        for (int k = 0; k < 20; ++k) {
            double theta = 2.0 * std::numbers::pi * k / 20.0;
            points_out.push_back(
                {e.x + e.width / 2 + static_cast<float>(e.width / 2 * std::cos(theta)),
                 e.y + e.height / 2 + static_cast<float>(e.height / 2 * std::sin(theta))});
        }
    } else if (is_stroke_kind(e.type)) {
        const Json* points = member(*e.json, "points");
        if (points && points->is_array()) {
            for (const Json& p : *points) {
                if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number()) {
                    // Stroke points are offsets from the element's own position; malformed entries
                    // are skipped.
                    points_out.push_back(
                        {e.x + number_or_zero(&p[0]), e.y + number_or_zero(&p[1])});
                }
            }
        }
        if (points_out.size() < 2) return std::nullopt;
        // A stroke counts as closed only if it returns exactly to its first point. With two points
        // that would be a zero-length line, so more than two are required.
        closed = points_out.size() > 2 && points_out.front() == points_out.back();
    } else {
        return std::nullopt;
    }
    CanvasVectorPath path;
    path.closed = closed;
    if (auto stroke = text_member(*e.json, "strokeColor")) path.stroke = parse_hex_u32(*stroke);
    // An open stroke encloses no area, so its background colour is not used.
    if (closed) {
        if (auto fill = text_member(*e.json, "backgroundColor")) path.fill = parse_hex_u32(*fill);
    }
    return path;
}

// One library item's elements to at most one asset.
std::optional<CanvasAssetItem> convert_item(std::string id, std::string name,
                                            const Json& elements_json) {
    std::vector<Element> elements;
    for (const Json& json : elements_json) {
        const Json* deleted = member(json, "isDeleted");
        // Elements marked deleted remain in the list but must not add to the text, the bounds or
        // the colour.
        if (deleted && deleted->is_boolean() && deleted->get<bool>()) continue;
        elements.push_back(read_element(json));
    }
    if (elements.empty()) return std::nullopt;

    std::vector<std::string> text_lines;
    std::vector<const Element*> drawing;
    bool stroked = false;
    std::optional<std::string> color;
    Bounds bounds;
    for (const Element& e : elements) {
        if (e.type == "text") {
            if (auto text = text_member(*e.json, "text")) {
                auto trimmed = core::trim(*text);
                if (!trimmed.empty()) text_lines.emplace_back(trimmed);
            }
            // Text elements supply only card text; they affect neither the bounds nor the colour,
            // nor the count of drawing elements.
            continue;
        }
        drawing.push_back(&e);
        if (is_stroke_kind(e.type)) stroked = true;
        // The first drawing element with a readable colour decides, its background being tried
        // before its stroke. A "transparent" background yields nothing, so the stroke gets its
        // turn.
        if (!color) {
            if (auto bg = text_member(*e.json, "backgroundColor"))
                color = map_hex_to_palette_code(*bg);
        }
        if (!color) {
            if (auto stroke = text_member(*e.json, "strokeColor")) {
                color = map_hex_to_palette_code(*stroke);
            }
        }
        const Json* points = member(*e.json, "points");
        if (points && points->is_array()) {
            for (const Json& p : *points) {
                if (!p.is_array()) continue;
                // Bounds are more lenient than outlines: a missing or non-numeric coordinate
                // counts as 0 here, while element_outline skips such a point.
                bounds.add(e.x + number_or_zero(p.size() > 0 ? &p[0] : nullptr),
                           e.y + number_or_zero(p.size() > 1 ? &p[1] : nullptr));
            }
        }
        bounds.add(e.x, e.y);
        bounds.add(e.x + e.width, e.y + e.height);
    }
    // An item with only text has nothing to measure, and without this the bounds would still be
    // infinite.
    if (drawing.empty()) bounds = {0.0f, 0.0f, 180.0f, 100.0f};
    // The minimum of 16 keeps flat drawings, such as a horizontal line with zero height, from
    // causing a division by zero below.
    float bw = std::max(bounds.max_x - bounds.min_x, 16.0f);
    float bh = std::max(bounds.max_y - bounds.min_y, 16.0f);

    std::vector<CanvasVectorPath> paths;
    std::vector<Point> outline;
    for (const Element* e : drawing) {
        auto path = element_outline(*e, outline);
        if (!path) continue;
        for (const Point& p : outline) {
            // Points are stored as fractions of the item's bounds, independent of the card's size:
            // with bounds from 100 to 300, x = 150 becomes 0.25.
            path->points.push_back({(p.x - bounds.min_x) / bw, (p.y - bounds.min_y) / bh});
        }
        paths.push_back(std::move(*path));
    }
    // Must be read before paths is moved into the card, as the text choice below still depends on
    // it.
    bool built_paths = !paths.empty();

    CanvasAssetNodeSpec card;
    // A lone non-stroke element is shown through the card's own shape, so its path is not stored.
    // A rectangle keeps the default shape. Groups and strokes keep their vector paths instead.
    if (drawing.size() == 1 && !stroked) {
        if (drawing[0]->type == "diamond") card.shape = "diamond";
        if (drawing[0]->type == "ellipse") card.shape = "terminator";
    } else if (built_paths) {
        card.vector_paths = std::move(paths);
    }

    std::string joined;
    for (size_t i = 0; i < text_lines.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += text_lines[i];
    }
    // Tested before the name is replaced further down, since both the text and the naming depend
    // on the original.
    bool generic = is_generic_name(name);
    if (!text_lines.empty()) {
        card.text = joined;
    } else {
        // A placeholder name is not printed over a drawing, but a real name is. Without any path,
        // the name is used so that the card has something to show.
        card.text = built_paths && generic ? std::string() : name;
    }

    if (generic) {
        if (!text_lines.empty()) {
            for (auto line : core::split_lines(joined, core::LineEnds::LfAfterAnyCrs)) {
                auto trimmed = core::trim(line);
                if (trimmed.empty()) continue;
                // The first non-blank text line becomes the name of an item that had only a
                // placeholder.
                name = cut_name(trimmed);
                break;
            }
        } else {
            std::string_view word =
                kind_word(drawing.size(), drawing.empty() ? "" : drawing[0]->type);
            // Keeps the placeholder's number: "素材 #3" holding one rectangle becomes "矩形框 #3". The
            // suffix is a view into name, which is safe here because the new string is complete
            // before it is assigned.
            std::string_view suffix = std::string_view(name).substr(name.rfind('#') + 1);
            name = suffix.empty() ? std::string(word) : fmt::format("{} #{}", word, suffix);
        }
    }

    // Width is limited first, then height follows from the limited ratio. A 400 by 100 drawing
    // gives width 260, ratio 0.45 and height 117; a 50 by 200 one gives 120, 1.5 and 180.
    card.width = std::clamp(bw, 120.0f, 260.0f);
    // Coordinates near the float limits give infinite bounds; such items
    // get a square card rather than one of undefined size.
    float ratio = std::isfinite(bh / bw) ? std::clamp(bh / bw, 0.45f, 1.5f) : 1.0f;
    card.height = std::clamp(card.width * ratio, 80.0f, 220.0f);
    // With no readable colour the card gets code "5", the fifth palette entry.
    card.color = color.value_or("5");

    return CanvasAssetItem{.id = std::move(id),
                           .name = std::move(name),
                           .category = "导入素材",
                           .icon = "📦",
                           .nodes = {std::move(card)}};
}

}  // namespace

std::optional<Rgb> parse_hex_u32(std::string_view text) {
    return read_six_hex(colour_digits(text));
}

// Returns the code of the nearest palette entry by squared RGB distance. For "#ff0000" the first
// entry is closest at 47689, ahead of the second at 50291, so the result is "1".
std::optional<std::string> map_hex_to_palette_code(std::string_view text) {
    auto rgb = read_six_hex(colour_digits(text));
    if (!rgb) return std::nullopt;
    int r = static_cast<int>((*rgb >> 16) & 0xff);
    int g = static_cast<int>((*rgb >> 8) & 0xff);
    int b = static_cast<int>(*rgb & 0xff);
    size_t best = 0;
    long best_distance = std::numeric_limits<long>::max();
    for (size_t i = 0; i < kPaletteRgb.size(); ++i) {
        long dr = r - kPaletteRgb[i][0], dg = g - kPaletteRgb[i][1], db = b - kPaletteRgb[i][2];
        long distance = dr * dr + dg * dg + db * db;
        // The strict comparison gives a tie to the lower code.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return std::string(1, static_cast<char>('1' + best));
}

core::Result<std::vector<CanvasAssetItem>> parse_excalidrawlib_json(std::string_view text) {
    // Checked before parsing, so an oversized text costs no parsing work; a text of exactly the
    // limit is accepted.
    if (text.size() > kMaxAssetLibraryBytes) {
        return core::fail(fmt::format("素材包过大（{:.1f} MB），最多导入 {} MB",
                                      static_cast<double>(text.size()) / (1024.0 * 1024.0),
                                      kMaxAssetLibraryBytes / (1024 * 1024)));
    }
    auto root = core::parse_json_strict(text);
    if (!root) return core::fail(fmt::format("JSON 解析失败: {}", root.error().message()));

    std::vector<CanvasAssetItem> items;
    const Json* v2 = member(*root, "libraryItems");
    const Json* v1 = member(*root, "library");
    // An array under libraryItems takes precedence, and library is then not consulted, even if no
    // item proves usable.
    if (v2 && v2->is_array()) {
        size_t n = 0;
        for (const Json& entry : *v2) {
            // Counts before any skip, so fallback ids and names follow the position in the
            // library: if entry 2 has no elements, entry 3 is still "lib-3".
            ++n;
            const Json* elements = member(entry, "elements");
            if (!elements || !elements->is_array()) continue;
            auto id = text_member(entry, "id");
            auto name = text_member(entry, "name");
            auto item =
                convert_item(id ? std::string(*id) : fmt::format("lib-{}", n),
                             name && !core::trim(*name).empty() ? std::string(*name)
                                                                : fmt::format("素材 #{}", n),
                             *elements);
            if (item) items.push_back(std::move(*item));
        }
    } else if (v1 && v1->is_array()) {
        size_t n = 0;
        for (const Json& entry : *v1) {
            ++n;
            // In this layout an entry is itself the array of elements and carries no id or name,
            // so both are generated from its position.
            if (!entry.is_array()) continue;
            auto item = convert_item(fmt::format("lib-v1-{}", n),
                                     fmt::format("Excalidraw 素材 #{}", n), entry);
            if (item) items.push_back(std::move(*item));
        }
    } else {
        return core::fail("未识别的 .excalidrawlib 格式（缺少 libraryItems 或 library）");
    }
    // An import that yields nothing is reported as an error, so a successful result holds at least
    // one item.
    if (items.empty()) return core::fail("素材包中没有可用的图形元素");
    return items;
}

}  // namespace ombrix::canvas
