#pragma once

// Text shaping over Qt's text layout. Text is UTF-8 with byte offsets;
// UTF-16 appears only inside. Shaped lines are cached by their content
// and reused across frames, so shaping the same text again is cheap.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/color.hpp"
#include "ombrix/ui/style.hpp"

namespace ombrix::ui {

struct Font {
    std::string family = kDefaultFontFamily;
    FontWeight weight{};
    bool italic = false;
    // Pixel size of a run set in another size than its line (a smaller
    // code span in a paragraph); 0 takes the line's size.
    float size = 0;

    friend bool operator==(const Font&, const Font&) = default;
};

struct UnderlineStyle {
    Rgba color;
    float thickness = 1;
    bool wavy = false;

    friend bool operator==(const UnderlineStyle&, const UnderlineStyle&) = default;
};

// A run of `len` bytes drawn with one font and colour. Runs cover the text
// from its start; bytes past the last run use the line's font in black.
struct TextRun {
    std::size_t len = 0;
    Font font;
    Rgba color = black();
    std::optional<Rgba> background;
    std::optional<UnderlineStyle> underline;
    bool strikethrough = false;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// One line of shaped text.
class ShapedLine {
public:
    struct Data;

    ShapedLine() = default;
    explicit ShapedLine(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

    float width() const;
    float ascent() const;
    float descent() const;
    float font_size() const;
    // Length of the text in bytes.
    std::size_t len() const;
    const std::string& text() const;
    // x of the caret before the character at `byte_index` (snapped back to
    // a character boundary); the width at or past the end.
    float x_for_index(std::size_t byte_index) const;
    // The character boundary closest to `x`.
    std::size_t index_for_x(float x) const;
    // The character whose box holds `x`, none past either end.
    std::optional<std::size_t> index_at_x(float x) const;

    const Data* data() const { return data_.get(); }
    friend bool operator==(const ShapedLine& a, const ShapedLine& b) { return a.data_ == b.data_; }

private:
    std::shared_ptr<const Data> data_;
};

// A byte range of a line that forms one visual row when wrapping.
struct WrapRow {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const WrapRow&, const WrapRow&) = default;
};

// A text laid out in rows: its lines (split at line feeds), each shaped
// whole or soft-wrapped to a width.
struct TextLayout {
    struct Row {
        ShapedLine shaped;
        std::size_t start = 0;  // byte offset of the row in the text
    };
    std::vector<Row> rows;
    float widest = 0;
};

struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float line_spacing = 0;
    float average_char_width = 0;
};

class TextSystem {
public:
    TextSystem();
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // Shapes one line (line feeds are drawn as nothing). Runs give fonts,
    // colours and decorations by byte length; without runs the text is
    // black in `font`.
    ShapedLine shape_line(std::string_view text, const Font& font, float font_size,
                          std::span<const TextRun> runs = {});
    // Soft-wraps one line to `wrap_width`: rows cover the text without gaps;
    // spaces stay at the end of the row they follow. A row holds at least
    // one character.
    std::vector<WrapRow> wrap_line(std::string_view text, const Font& font, float font_size,
                                   std::span<const TextRun> runs, float wrap_width);
    // Lays out a text of any number of lines: each line shaped whole
    // without a wrap width, else soft-wrapped to it. The layout is kept
    // across frames like a shape, so drawing it again (a long paragraph
    // behind a dialog, say) costs one lookup instead of one per row.
    std::shared_ptr<const TextLayout> layout_text(std::string_view text, const Font& font,
                                                  float font_size, std::span<const TextRun> runs,
                                                  std::optional<float> wrap_width);
    // The widest unbreakable piece of the text (its min-content width).
    float min_content_width(std::string_view text, const Font& font, float font_size,
                            std::span<const TextRun> runs = {});
    FontMetrics metrics(const Font& font, float font_size);

    // Loads every font file in `folder`; returns how many loaded.
    core::Result<int> load_fonts_from(const std::string& folder);
    bool has_family(const std::string& family) const;

    // Ends a frame (called once a frame): shapes, wraps, widths and text
    // layouts unused for the last 120 frames go (a few hundred a frame), and
    // past 8,192 of a kind the least recently used, never what it just used.
    void finish_frame();
    std::size_t cached_lines() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Cuts runs to the byte range [start, end) of their text.
std::vector<TextRun> slice_runs(std::span<const TextRun> runs, std::size_t start, std::size_t end);

}  // namespace ombrix::ui
