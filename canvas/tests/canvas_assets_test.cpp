/*
 * Checks the import of .excalidrawlib text into canvas cards and the built-in asset packs. Small
 * helpers assemble library JSON in its two versions, parse_ok() parses it, and the tests look at
 * the resulting ids, names, colours, sizes and vector paths. Colour parsing and the error messages
 * have their own tables, and the built-in packs are compared between their Chinese and English
 * forms. The last test damages a real library file many times over and requires that whatever
 * still parses gives cards within the size and colour limits.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "ombrix/canvas/canvas_assets.hpp"

namespace canvas_assets_test {

using namespace ombrix::canvas;

namespace {

// A parse failure is recorded with its message but does not stop the test, which goes on with an
// empty list.
std::vector<CanvasAssetItem> parse_ok(const std::string& text) {
    auto items = parse_excalidrawlib_json(text);
    EXPECT_TRUE(items.has_value()) << (items ? "" : items.error().message());
    return items.value_or(std::vector<CanvasAssetItem>{});
}

// Version 2 entries are objects that may carry an id and a name. Version 1 entries, built by v1()
// below, are bare arrays of elements, so their ids and names must be generated.
std::string v2(const std::string& items) {
    return R"({"type": "excalidrawlib", "version": 2, "libraryItems": [)" + items + "]}";
}

std::string v1(const std::string& items) {
    return R"({"type": "excalidrawlib", "version": 1, "library": [)" + items + "]}";
}

// The doubled braces are how fmt writes a literal brace. The extra text is placed straight after
// the height, so it has to begin with a comma.
std::string element(const std::string& type, const std::string& extra = "", int x = 10) {
    return fmt::format(R"({{"type": "{}", "x": {}, "y": 20, "width": 200, "height": 100{}}})", type,
                       x, extra);
}

}  // namespace

// The parser trims spaces, drops leading # signs and ignores the alpha part, so "#ff000080" reads
// as 0xff0000. The three-digit form is not accepted. A text without a readable colour has no
// palette code either.
TEST(CanvasAssetsTest, ColourTexts) {
    struct Case {
        const char* text;
        std::optional<Rgb> rgb;
        std::optional<std::string> code;
    } cases[] = {
        {"#000000", 0x000000, "4"},
        {"#1e1e1e", 0x1e1e1e, "4"},
        {"#ffffff", 0xffffff, "3"},
        {"#a5d8ff", 0xa5d8ff, "5"},
        {"#ced4da", 0xced4da, "6"},
        {"ff0000", 0xff0000, "1"},
        {"##ff0000", 0xff0000, "1"},
        {"  #FF0000  ", 0xff0000, "1"},
        {"#ff000080", 0xff0000, "1"},
        {"#fff", std::nullopt, std::nullopt},
        {"transparent", std::nullopt, std::nullopt},
        {"TransParent", std::nullopt, std::nullopt},
        {"#gg0000", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_hex_u32(c.text), c.rgb) << c.text;
        EXPECT_EQ(map_hex_to_palette_code(c.text), c.code) << c.text;
    }
}

// A library of the wrong shape and a valid one with nothing to draw give different messages.
// Deleted elements do not count as content.
TEST(CanvasAssetsTest, Errors) {
    struct Case {
        const char* text;
        const char* message_start;
    } cases[] = {
        {"{", "JSON 解析失败: "},
        {R"({"libraryItems": {}})", "未识别的 .excalidrawlib 格式（缺少 libraryItems 或 library）"},
        {R"({"type": "excalidrawlib"})", "未识别的 .excalidrawlib 格式"},
        {R"({"libraryItems": []})", "素材包中没有可用的图形元素"},
        {R"({"libraryItems": [{"name": "no elements"}, 5]})", "素材包中没有可用的图形元素"},
        {R"({"library": [[{"type": "rectangle", "isDeleted": true}], {}]})",
         "素材包中没有可用的图形元素"},
    };
    for (const auto& c : cases) {
        auto items = parse_excalidrawlib_json(c.text);
        ASSERT_FALSE(items.has_value()) << c.text;
        // Only the start is compared, because the JSON case continues with details from the
        // parser.
        EXPECT_TRUE(items.error().message().starts_with(c.message_start))
            << c.text << " → " << items.error().message();
    }
}

TEST(CanvasAssetsTest, LibrariesOverTheCapAreRefusedBeforeParsing) {
    // A valid library padded with white space to just over and just under
    // the cap: the size alone decides.
    std::string item =
        R"({"libraryItems": [{"id": "a", "name": "box", "elements": [{"type": "rectangle",)"
        R"( "x": 0, "y": 0, "width": 10, "height": 10, "strokeColor": "transparent"}]}]})";
    // Padding brings the text to exactly one byte over the limit. The size in the message is
    // rounded to one decimal, so it still reads 16.0 MB.
    std::string over = item + std::string(kMaxAssetLibraryBytes + 1 - item.size(), ' ');
    auto refused = parse_excalidrawlib_json(over);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message().starts_with("素材包过大（16.0 MB），最多导入 16 MB"))
        << refused.error().message();
    // One byte less makes the text exactly kMaxAssetLibraryBytes long, so the limit itself is
    // still accepted.
    over.pop_back();
    auto accepted = parse_excalidrawlib_json(over);
    ASSERT_TRUE(accepted.has_value()) << accepted.error().message();
    EXPECT_EQ(accepted->size(), 1u);
}

TEST(CanvasAssetsTest, SingleShapesBecomePlainCards) {
    // Version 1, second entry: one rectangle with a transparent background.
    auto items = parse_ok(v1("[], [" + element("rectangle", R"(, "backgroundColor": "transparent",
        "strokeColor": "#e03131")") +
                             "]"));
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items[0];
    // The number is the entry's position in the library, counted from 1. The empty first entry is
    // skipped but still uses up its number.
    EXPECT_EQ(item.id, "lib-v1-2");
    EXPECT_EQ(item.name, "矩形框 #2");
    EXPECT_EQ(item.category, "导入素材");
    EXPECT_EQ(item.icon, "📦");
    ASSERT_EQ(item.nodes.size(), 1u);
    const auto& card = item.nodes[0];
    EXPECT_EQ(card.shape, std::nullopt);
    EXPECT_EQ(card.vector_paths, std::nullopt);
    // A generated name is not written onto the card, while a name given by the library is, as with
    // "Box" below.
    EXPECT_EQ(card.text, "");
    // The transparent background gives no colour, so the stroke #e03131 decides and maps to code
    // 1.
    EXPECT_EQ(card.color, "1");
    EXPECT_EQ(card.width, 200.0f);
    EXPECT_EQ(card.height, 100.0f);
    EXPECT_EQ(card.dx, 0.0f);

    // The same rectangle named by the library keeps its name as its text.
    auto named =
        parse_ok(v2(R"({"id": "r", "name": "Box", "elements": [)" + element("rectangle") + "]}"));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].id, "r");
    EXPECT_EQ(named[0].name, "Box");
    EXPECT_EQ(named[0].nodes[0].text, "Box");

    auto ellipse = parse_ok(v2(R"({"elements": [)" + element("ellipse") + "]}"));
    // A lone ellipse or diamond is turned into a built-in shape and needs no vector paths.
    EXPECT_EQ(ellipse[0].nodes[0].shape, "terminator");
    EXPECT_EQ(ellipse[0].nodes[0].vector_paths, std::nullopt);
    EXPECT_EQ(ellipse[0].name, "椭圆节点 #1");
    EXPECT_EQ(ellipse[0].nodes[0].color, "5") << "no readable colour";

    auto diamond = parse_ok(v2(R"({"elements": [)" + element("diamond") + "]}"));
    EXPECT_EQ(diamond[0].nodes[0].shape, "diamond");
}

// Two drawn shapes cannot be one plain card, so their outlines are kept as paths with points
// scaled to the bounds of the whole item. An ellipse is approximated by 20 points.
TEST(CanvasAssetsTest, SeveralElementsBecomeVectorPaths) {
    auto items = parse_ok(
        v2(R"({"id": 7, "name": "   ", "elements": [)" +
           element("ellipse", R"(, "strokeColor": "#1971c2")") + "," + element("ellipse", "", 210) +
           "]}," + R"({"elements": []}, {"elements": [)" + element("ellipse") + "," +
           R"({"type": "text", "text": "  一二三四五六七八九十一二三四五六七  \nsecond"}]})"));
    ASSERT_EQ(items.size(), 2u);
    const auto& pair = items[0];
    // The id 7 is a number and not text, and the name is only spaces, so both fall back to
    // generated values.
    EXPECT_EQ(pair.id, "lib-1") << "a non-text id is replaced";
    EXPECT_EQ(pair.name, "组合图形 #1");
    const auto& card = pair.nodes[0];
    EXPECT_EQ(card.shape, std::nullopt);
    ASSERT_TRUE(card.vector_paths.has_value());
    ASSERT_EQ(card.vector_paths->size(), 2u);
    EXPECT_EQ((*card.vector_paths)[0].points.size(), 20u);
    EXPECT_TRUE((*card.vector_paths)[0].closed);
    EXPECT_EQ((*card.vector_paths)[0].stroke, 0x1971c2u);
    EXPECT_EQ(card.text, "");
    EXPECT_EQ(card.color, "5");
    // Bounds 400 × 100: width clamped to 260, ratio 0.25 raised to 0.45.
    EXPECT_EQ(card.width, 260.0f);
    // 100 / 400 gives 0.25, which is raised to 0.45, and 260 × 0.45 = 117.
    EXPECT_FLOAT_EQ(card.height, 117.0f);
    // The first point of the first ellipse sits on the right of its box:
    // ((10 + 100 + 100) − 10) / 400 = 0.5.
    EXPECT_FLOAT_EQ((*card.vector_paths)[0].points[0].x, 0.5f);
    EXPECT_FLOAT_EQ((*card.vector_paths)[0].points[0].y, 0.5f);

    const auto& texted = items[1];
    EXPECT_EQ(texted.id, "lib-3");
    // The name comes from the first line of the text, trimmed and cut to 16 characters plus an
    // ellipsis. The line has 17 characters, counted as characters and not as UTF-8 bytes.
    EXPECT_EQ(texted.name, "一二三四五六七八九十一二三四五六…");
    EXPECT_EQ(texted.nodes[0].text, "一二三四五六七八九十一二三四五六七  \nsecond");
    // The text element does not count as a second shape, so the item is still treated as a single
    // ellipse and its text goes onto the card.
    EXPECT_EQ(texted.nodes[0].shape, "terminator");
}

TEST(CanvasAssetsTest, StrokesDeletedElementsAndNames) {
    auto items = parse_ok(v1(
        R"([{"type": "line", "x": 0, "y": 0, "points": [[0, 0], [100, 0], [100, 50], [0, 0]],
             "backgroundColor": "#ffec99", "strokeColor": "#000000"},
            {"type": "rectangle", "x": 500, "y": 500, "width": 10, "height": 10, "isDeleted": true}],
           [{"type": "arrow", "x": 5, "y": 5, "points": [[0, 0], [0, 0]], "backgroundColor": "#ffec99"}],
           [{"type": "arrow", "x": 0, "y": 0, "points": [[0, 0], ["a", 1], [80]]}],
           [{"type": "text", "text": "exactly sixteen!"}])"));
    ASSERT_EQ(items.size(), 4u);

    const auto& closed = items[0].nodes[0];
    ASSERT_TRUE(closed.vector_paths.has_value()) << "a stroked item keeps its paths";
    ASSERT_EQ(closed.vector_paths->size(), 1u);
    // The last point equals the first, which makes the line a closed outline and lets it keep its
    // fill.
    EXPECT_TRUE((*closed.vector_paths)[0].closed);
    EXPECT_EQ((*closed.vector_paths)[0].fill, 0xffec99u);
    // The background colour takes precedence over the stroke: #ffec99 gives 3, where the black
    // stroke would give 4.
    EXPECT_EQ(closed.color, "3");
    EXPECT_EQ(items[0].name, "箭头 / 连线 #1");
    // The deleted rectangle does not widen the bounds: 100 × 50.
    EXPECT_EQ(closed.width, 120.0f);
    // Points are scaled to the bounds, so (100, 0) in a box of 100 × 50 becomes (1, 0).
    EXPECT_EQ((*closed.vector_paths)[0].points[1], (Point{1.0f, 0.0f}));

    const auto& open = items[1].nodes[0];
    ASSERT_TRUE(open.vector_paths.has_value());
    // Both points coincide, yet two points alone do not make a closed outline. The bounds have no
    // width or height here, and the item must still come through with its path.
    EXPECT_FALSE((*open.vector_paths)[0].closed);
    EXPECT_EQ((*open.vector_paths)[0].fill, std::nullopt) << "open paths keep no fill";

    // Only one usable point: no path at all, so the text is the name.
    EXPECT_EQ(items[2].nodes[0].vector_paths, std::nullopt);
    // The card text and the item name use two different fallbacks, told apart by their wording but
    // with the same number.
    EXPECT_EQ(items[2].nodes[0].text, "Excalidraw 素材 #3");
    EXPECT_EQ(items[2].name, "箭头 / 连线 #3");

    EXPECT_EQ(items[3].name, "exactly sixteen!") << "16 characters get no ellipsis";
    // A text element without a position or size gets a default card of 180 × 100.
    EXPECT_EQ(items[3].nodes[0].width, 180.0f);
    EXPECT_FLOAT_EQ(items[3].nodes[0].height, 100.0f);
    EXPECT_EQ(items[3].nodes[0].color, "5");
}

// 1e39 is beyond the largest float, about 3.4e38, and would become infinity if narrowed as it is.
// The card must still end up with finite sizes, here the upper limits 260 and 220.
TEST(CanvasAssetsTest, HugeCoordinatesStillGiveAUsableCard) {
    auto items = parse_ok(v1(R"([{"type": "rectangle", "x": -1e39, "y": -1e300, "width": 1e39,
        "height": 10}, {"type": "ellipse", "x": 1e39, "y": 1e39, "width": 5, "height": 5}])"));
    ASSERT_EQ(items.size(), 1u);
    const auto& card = items[0].nodes[0];
    EXPECT_EQ(card.width, 260.0f);
    EXPECT_EQ(card.height, 220.0f);
    ASSERT_TRUE(card.vector_paths.has_value());
}

TEST(CanvasAssetsTest, BuiltinPacks) {
    auto assets = builtin_canvas_assets();
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    for (const auto& item : assets) {
        // A category is added only when it differs from the one before. Items of one category must
        // therefore stand together in the list, or the category would appear twice and the
        // comparison below would fail.
        if (order.empty() || order.back() != item.category) order.push_back(item.category);
        ++counts[item.category];
        ASSERT_EQ(item.nodes.size(), 1u) << item.name;
        EXPECT_FALSE(item.icon.empty());
        EXPECT_FALSE(item.name.empty());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"流程图符号", "系统架构", "C4 架构", "UML / ER",
                                               "决策流", "网络拓扑", "AWS 架构", "系统设计"}));
    for (const auto& [category, count] : counts) {
        EXPECT_GE(count, 3) << category;
        EXPECT_LE(count, 21) << category;
    }
    EXPECT_EQ(assets.front().icon, "🔀");
    EXPECT_EQ(assets.back().icon, "🧩");
    // English names of the packs; an imported category keeps its own.
    std::vector<std::string> english;
    for (const std::string& category : order)
        english.emplace_back(english_asset_category(category));
    EXPECT_EQ(english,
              (std::vector<std::string>{"Flowchart", "Architecture", "C4 Model", "UML / ER",
                                        "Decisions", "Network", "AWS", "System Design"}));
    EXPECT_EQ(english_asset_category("我的素材"), "我的素材");
}

// The English library is the same items, named and written in English.
TEST(CanvasAssetsTest, BuiltinPacksInEnglish) {
    const auto& chinese = builtin_asset_library(true);
    const auto& english = builtin_asset_library(false);
    ASSERT_EQ(chinese.size(), english.size());
    // In UTF-8 the lead bytes 0xe4 to 0xe9 start the characters U+4000 to U+9FFF, which include
    // the common Han block. Continuation bytes stay below 0xc0 and cannot match. The loop variable
    // must be unsigned, since a signed char would be negative for these bytes.
    auto has_han = [](std::string_view text) {
        for (unsigned char c : text) {
            if (c >= 0xe4 && c <= 0xe9) return true;
        }
        return false;
    };
    for (size_t i = 0; i < english.size(); ++i) {
        const CanvasAssetItem& item = english[i];
        SCOPED_TRACE(chinese[i].name);
        EXPECT_EQ(item.id, chinese[i].id);
        // The category stays the same Chinese text in both libraries and serves as the key.
        // english_asset_category() translates it separately.
        EXPECT_EQ(item.category, chinese[i].category);
        EXPECT_FALSE(has_han(item.name)) << item.name;
        ASSERT_EQ(item.nodes.size(), chinese[i].nodes.size());
        for (size_t n = 0; n < item.nodes.size(); ++n) {
            EXPECT_FALSE(has_han(item.nodes[n].text)) << item.nodes[n].text;
            EXPECT_EQ(item.nodes[n].shape, chinese[i].nodes[n].shape);
        }
    }
    EXPECT_EQ(english.front().name, "Start / End");
}

TEST(CanvasAssetsTest, DamagedLibrariesNeverBreakTheCardRules) {
    std::ifstream in(OMBRIX_SOURCE_DIR "/assets/canvas_libraries/04-uml-er.excalidrawlib");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string original = ss.str();
    // A file that failed to open reads as an empty string, and the modulo by the size below would
    // then divide by zero.
    ASSERT_FALSE(original.empty());
    // A fixed seed makes the engine produce the same sequence each time, so a failing round can be
    // repeated.
    std::mt19937 random(9);
    const std::string alphabet = "{}[],:\"0123456789.-e tnul#fa";
    for (int round = 0; round < 1000; ++round) {
        // Each round starts again from the intact text, so damage does not add up. One to four
        // edits either overwrite a byte or erase up to six, which removes at most 24 bytes.
        std::string damaged = original;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            size_t at = random() % damaged.size();
            if (random() % 2) {
                // The replacements are mostly JSON punctuation, digits and letters of its
                // literals, so they often change structure or numbers and do not merely produce
                // stray characters.
                damaged[at] = alphabet[random() % alphabet.size()];
            } else {
                damaged.erase(at, 1 + random() % 6);
            }
        }
        auto items = parse_excalidrawlib_json(damaged);
        // Refusing a damaged library is a valid outcome. The limits below apply to what is
        // accepted.
        if (!items) continue;
        for (const auto& item : *items) {
            ASSERT_EQ(item.nodes.size(), 1u);
            const auto& card = item.nodes[0];
            // Width stays within 120 to 260 and height within 80 to 220, whatever numbers the
            // damage produced, and the colour must be a code the palette knows.
            EXPECT_GE(card.width, 120.0f);
            EXPECT_LE(card.width, 260.0f);
            EXPECT_GE(card.height, 80.0f);
            EXPECT_LE(card.height, 220.0f);
            ASSERT_TRUE(card.color.has_value());
            EXPECT_TRUE(palette_code_rgb(*card.color).has_value()) << *card.color;
        }
    }
}
}  // namespace canvas_assets_test
