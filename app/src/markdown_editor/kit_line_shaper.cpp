// Token-coloured runs and shaping of editor lines through the UI kit.
#include "markdown_editor/kit_line_shaper.hpp"

#include <algorithm>

#include "theme/token_colors.hpp"

namespace ombrix::app {

namespace {

using markdown::TokenKind;

// These kinds override the configured weight; other kinds keep it.
bool is_bold_kind(TokenKind kind) {
    return kind == TokenKind::Keyword || kind == TokenKind::Heading || kind == TokenKind::Bold;
}

ui::TextRun run_for(TokenKind kind, size_t len, const KitShaperKey& key) {
    ui::TextRun run;
    run.len = len;
    run.font =
        ui::Font{key.family, ui::FontWeight{is_bold_kind(kind) ? ui::FontWeight::BOLD : key.weight},
                 key.italic};
    run.color = ui::rgb(token_rgb_for(kind, key.light));
    if (kind == TokenKind::WikiLink) {
        run.underline = ui::UnderlineStyle{run.color, 1.0f, false};
    }
    return run;
}

// Appends the span [start, end) of `kind`, cut around the composition.
void push_span_runs(std::vector<ui::TextRun>& runs, size_t start, size_t end, TokenKind kind,
                    std::optional<ByteRange> marked, const KitShaperKey& key) {
    if (start >= end) return;
    // A composition that merely touches the span at either edge does not overlap it, so the span
    // stays one run.
    if (!marked || marked->end <= start || marked->start >= end) {
        runs.push_back(run_for(kind, end - start, key));
        return;
    }
    // Cuts the span into up to three runs whose lengths add up to the span's: 0-10 with a
    // composition at 3-6 gives 3, 3 and 4.
    const size_t ms = std::max(start, marked->start);
    const size_t me = std::min(end, marked->end);
    if (ms > start) runs.push_back(run_for(kind, ms - start, key));
    ui::TextRun composed = run_for(kind, me - ms, key);
    // Replaces the thinner underline run_for gives wiki-links, so a composition inside a link
    // still stands out.
    composed.underline = ui::UnderlineStyle{composed.color, 1.5f, false};
    runs.push_back(composed);
    if (end > me) runs.push_back(run_for(kind, end - me, key));
}

}  // namespace

// The runs cover the line without gaps, and their lengths add up to its size. A 10-byte line with
// one span at 2-4 gives runs of 2, 2 and 6, the outer two as plain text.
std::vector<ui::TextRun> editor_line_runs(std::string_view line,
                                          std::span<const markdown::HighlightSpan> spans,
                                          std::optional<ByteRange> marked,
                                          const KitShaperKey& key) {
    std::vector<ui::TextRun> runs;
    size_t at = 0;
    for (const markdown::HighlightSpan& span : spans) {
        const size_t s = std::min<size_t>(span.start, line.size());
        const size_t e = std::min<size_t>(span.end, line.size());
        // Spans are expected in order of their start. One that begins before the text already
        // covered is dropped whole, as are those empty after clamping to the line.
        if (s < at || e <= s) continue;
        if (s > at)
            push_span_runs(runs, at, s, TokenKind::Text, marked, key);  // a gap reads as text
        // Spans store the kind as its byte; kinds past the last read as text.
        push_span_runs(runs, s, e, static_cast<TokenKind>(span.kind), marked, key);
        at = e;
    }
    if (at < line.size()) push_span_runs(runs, at, line.size(), TokenKind::Text, marked, key);
    return runs;
}

namespace {

constexpr std::string_view kBullet = "\u2022";

// The byte offsets of the characters of `text`, then its length.
std::vector<size_t> char_starts_of(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "aé" gives 0,
        // 1 and the length 3.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

float KitShapedRow::x_for_index(size_t index) const {
    // A masked row of no text still holds one entry, its length 0, so an empty list reliably means
    // unmasked.
    if (char_starts_.empty()) return line_.x_for_index(index);
    // Counts the characters that start before `index`, then converts to bullet bytes, 3 per
    // bullet. For "aé" index 3 gives 2 characters and bullet byte 6; index 2, inside the é, rounds
    // up to the same place.
    auto it = std::lower_bound(char_starts_.begin(), char_starts_.end(), index);
    const auto chars = static_cast<size_t>(it - char_starts_.begin());
    return line_.x_for_index(chars * kBullet.size());
}

size_t KitShapedRow::index_for_x(float x) const {
    if (char_starts_.empty()) return line_.index_for_x(x);
    // The reverse of x_for_index: bullet byte 3 is character 1, which for "aé" starts at offset 1.
    // The min lets a point past the end land on the last entry, the hidden text's length.
    const size_t chars = line_.index_for_x(x) / kBullet.size();
    return char_starts_[std::min(chars, char_starts_.size() - 1)];
}

ShapedRowPtr KitLineShaper::shape(std::string_view line,
                                  std::span<const markdown::HighlightSpan> spans,
                                  std::optional<ByteRange> marked, size_t start, size_t end) {
    end = std::min(end, line.size());
    // Clamped after `end`, so start never exceeds it and substr stays in range.
    start = std::min(start, end);
    // Spans and composition are ignored here, so a masked row shows neither token colours nor
    // underlines.
    if (key_.masked) {
        // The hidden text never reaches the text system.
        std::vector<size_t> starts = char_starts_of(line.substr(start, end - start));
        std::string bullets;
        // The last entry is the length rather than a character, hence i + 1.
        for (size_t i = 0; i + 1 < starts.size(); ++i) bullets += kBullet;
        ui::Font font{key_.family, ui::FontWeight{key_.weight}, key_.italic};
        std::vector<ui::TextRun> runs;
        if (!bullets.empty()) {
            runs.push_back(ui::TextRun{bullets.size(),
                                       font,
                                       ui::rgb(token_rgb_for(TokenKind::Text, key_.light)),
                                       {},
                                       {},
                                       false});
        }
        ui::ShapedLine shaped = text_system_.shape_line(bullets, font, key_.font_size, runs);
        return std::make_shared<KitShapedRow>(std::move(shaped), std::move(starts));
    }
    std::vector<ui::TextRun> runs = editor_line_runs(line, spans, marked, key_);
    // Spans and composition use offsets of the whole line, so runs are built for all of it and
    // then cut to the wrapped row.
    if (start != 0 || end != line.size()) runs = ui::slice_runs(runs, start, end);
    ui::Font font{key_.family, ui::FontWeight{key_.weight}, key_.italic};
    ui::ShapedLine shaped =
        text_system_.shape_line(line.substr(start, end - start), font, key_.font_size, runs);
    return std::make_shared<KitShapedRow>(std::move(shaped));
}

}  // namespace ombrix::app
