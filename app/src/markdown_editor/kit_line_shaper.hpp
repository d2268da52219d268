#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "markdown_editor/shaped_row.hpp"
#include "ombrix/ui/text_system.hpp"

namespace ombrix::app {

// A row shaped by the UI kit. A masked row paints one bullet per character
// of its text, while its offsets stay those of the hidden text.
class KitShapedRow final : public ShapedRow {
public:
    explicit KitShapedRow(ui::ShapedLine line) : line_(std::move(line)) {}
    // `char_starts`: the byte offset of each character of the hidden text,
    // then its length; the line holds one bullet per character.
    KitShapedRow(ui::ShapedLine bullets, std::vector<size_t> char_starts)
        : line_(std::move(bullets)), char_starts_(std::move(char_starts)) {}
    float width() const override { return line_.width(); }
    size_t len() const override { return char_starts_.empty() ? line_.len() : char_starts_.back(); }
    float x_for_index(size_t index) const override;
    size_t index_for_x(float x) const override;
    const ui::ShapedLine& line() const { return line_; }

private:
    ui::ShapedLine line_;
    std::vector<size_t> char_starts_;  // empty: not masked
};

// What the shapes of a frame depend on besides the text.
struct KitShaperKey {
    std::string family;
    uint16_t weight = 400;
    bool italic = false;
    float font_size = 14;
    bool light = false;
    bool masked = false;  // every character drawn as a bullet
    friend bool operator==(const KitShaperKey&, const KitShaperKey&) = default;
};

// Shapes editor lines with token colours: bold headings, code keywords and
// strong emphasis, underlined wiki-links and an underlined composition.
class KitLineShaper final : public LineShaper {
public:
    KitLineShaper(ui::TextSystem& text_system, KitShaperKey key)
        : text_system_(text_system), key_(std::move(key)) {}

    ShapedRowPtr shape(std::string_view line, std::span<const markdown::HighlightSpan> spans,
                       std::optional<ByteRange> marked, size_t start, size_t end) override;
    const KitShaperKey& key() const { return key_; }
    ui::TextSystem& text_system() const { return text_system_; }

private:
    ui::TextSystem& text_system_;
    KitShaperKey key_;
};

// The runs of a whole line (exposed for tests).
std::vector<ui::TextRun> editor_line_runs(std::string_view line,
                                          std::span<const markdown::HighlightSpan> spans,
                                          std::optional<ByteRange> marked, const KitShaperKey& key);

}  // namespace ombrix::app
