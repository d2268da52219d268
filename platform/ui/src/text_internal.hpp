/*
 * Holds one shaped line: its Qt layout, the coloured pieces to draw, and maps between UTF-8 and
 * UTF-16 offsets.
 */
#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/text_system.hpp"

namespace ombrix::ui {

struct ShapedLine::Data {
    std::string text;
    float font_size = 0;
    float width = 0;
    float ascent = 0;
    float descent = 0;
    std::unique_ptr<QTextLayout> layout;
    // For "éa" this is 0, 0, 1, 2 and the reverse map is 0, 2, 3.
    std::vector<std::uint32_t> utf16_of_byte;  // text.size() + 1 entries
    std::vector<std::uint32_t> byte_of_utf16;  // utf16 length + 1 entries
    struct Glyphs {
        QGlyphRun run;
        QColor color;
    };
    std::vector<Glyphs> glyphs;
    struct Decoration {
        // In pixels, x from the line's left and y from its top.
        float x0, x1, y, thickness;
        QColor color;
        bool wavy;
    };
    std::vector<Decoration> decorations;
    struct Background {
        float x0, x1;
        QColor color;
    };
    std::vector<Background> backgrounds;
};

QColor to_qcolor(Rgba c);

}  // namespace ombrix::ui
