// Where a too-wide line is cut before its ellipsis: at cluster boundaries,
// by the measured width (wide script counts double in the measure below),
// without a space before the ellipsis.

#include "ombrix/core/ellipsis_cut.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core::ellipsis_cut_test {
namespace {

// A monospace measure: a wide character two cells, a combining mark or a
// variation selector none, anything else one.
float cells(std::string_view text, std::size_t end) {
    float width = 0;
    std::size_t i = 0;
    while (i < end) {
        auto cp = decode_utf8(text, i);
        if (!cp) break;
        bool zero =
            (*cp >= 0x300 && *cp <= 0x36f) || (*cp >= 0xfe00 && *cp <= 0xfe0f) || *cp == 0x200d;
        width += zero ? 0.0f : (is_wide(*cp) ? 2.0f : 1.0f);
    }
    return width;
}

TEST(EllipsisCut, CutsWhereTheMeasureSays) {
    struct Case {
        const char* name;
        std::string text;
        float room;
        std::string kept;
    } cases[] = {
        {"latin", "Quarterly planning", 9, "Quarterly"},
        {"space before the cut is dropped", "Quarterly planning", 10, "Quarterly"},
        {"chinese counts two cells each", "二零二六年第一季度", 7, "二零二"},
        {"half a wide character does not fit", "二零二六年", 5, "二零"},
        {"mixed script", "资料/Plan", 5, "资料/"},
        {"accent stays with its letter", "cafe\xcc\x81 au lait", 4, "cafe\xcc\x81"},
        {"emoji keeps its variation selector", "🖼️ Pasted", 2, "🖼️"},
        {"joined emoji kept whole or left out", "👨‍👩‍👧 family", 3, ""},
        {"nothing fits", "二零", 1, ""},
        {"no room", "abc", 0, ""},
        {"the whole text fits", "abc", 3, "abc"},
        {"empty", "", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t cut =
            ellipsis_cut(c.text, c.room, [&](std::size_t end) { return cells(c.text, end); });
        EXPECT_EQ(c.text.substr(0, cut), c.kept);
    }
}

TEST(EllipsisCut, MeasuresOnlyAtClusterBoundaries) {
    std::string text = "e\xcc\x81🖼️二a";
    std::size_t asked = 0;
    ellipsis_cut(text, 3, [&](std::size_t end) {
        ++asked;
        EXPECT_TRUE(end == 3 || end == 3 + 7 || end == 3 + 7 + 3 || end == text.size()) << end;
        return cells(text, end);
    });
    EXPECT_GT(asked, 0u);
}

}  // namespace
}  // namespace ombrix::core::ellipsis_cut_test
