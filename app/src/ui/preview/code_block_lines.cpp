/*
 * Maps between a code block's text, its line starts and pixel heights, so that a frame builds only
 * the rows near the viewport. The index supplies the line count, and the window arithmetic turns a
 * pixel range into a line range plus two spacers.
 */
#include "ui/preview/code_block_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ombrix::app {

namespace {

constexpr double kPitch = kCodeLineHeight + kCodeLineGap;
// A block never drawn: its header and paddings as the preview draws them.
constexpr float kEstimatedLinesTop = 41;
constexpr float kEstimatedChrome = 54;

}  // namespace

void CodeLineIndex::update(std::string_view text) {
    // An empty index counts as not grown, so even empty text gets its first line start at 0.
    const bool grew = !starts_.empty() && text.size() >= text_.size() &&
                      std::memcmp(text.data(), text_.data(), text_.size()) == 0;
    size_t from = 0;
    if (grew) {
        from = text_.size();
        text_.append(text.substr(from));
    } else {
        text_.assign(text);
        starts_.assign(1, 0);
    }
    read_ = text_.size() - from;
    for (const char* p = text_.data() + from; p < text_.data() + text_.size(); ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', text_.data() + text_.size() - p));
        if (!p) break;
        starts_.push_back(static_cast<size_t>(p - text_.data()) + 1);
    }
}

std::string_view CodeLineIndex::line(size_t i) const {
    const size_t start = starts_[i];
    // The next line's start minus one is the line feed, which is left out.
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
    return std::string_view(text_).substr(start, end - start);
}

LineWindow code_line_window(size_t count, float top, float bottom) {
    LineWindow w;
    if (count == 0) return w;
    size_t first = 0;
    if (top > 0) {
        const double at = std::floor(top / kPitch);
        first = static_cast<size_t>(at);
        // A top in the gap below a line starts at the next line.
        if (top >= at * kPitch + kCodeLineHeight) ++first;
    }
    first = std::min(first, count - 1);
    size_t last = bottom > 0 ? static_cast<size_t>(std::ceil(bottom / kPitch)) : 0;
    // At least one line is built, even when the range lies wholly outside the column.
    last = std::clamp(last, first + 1, count);
    w.first = first;
    w.last = last;
    // With 100 lines and the range [21, 100), first is 1 and last is 5; before is 20 and after is
    // 2088. Adding the four built rows (86) and two gaps gives 2198, the full height.
    w.before = first > 0 ? static_cast<float>(first * kPitch - kCodeLineGap) : 0;
    w.after = last < count ? static_cast<float>((count - last) * kPitch - kCodeLineGap) : 0;
    return w;
}

float code_lines_height(size_t count) {
    return count == 0 ? 0 : static_cast<float>(count * kPitch - kCodeLineGap);
}

float code_line_number_width(size_t count) {
    size_t digits = 1;
    for (size_t n = count; n >= 10; n /= 10) ++digits;
    // 1000 lines have four digits, giving 29 px.
    return digits <= 3 ? 24.0f : std::ceil(static_cast<float>(digits) * 7.25f);
}

float KeptCodeBlock::height() const {
    return (chrome > 0 ? chrome : kEstimatedChrome) + code_lines_height(lines.size());
}

LineWindow KeptCodeBlock::window(float top, float bottom) const {
    const float offset = lines_top > 0 ? lines_top : kEstimatedLinesTop;
    return code_line_window(lines.size(), top - offset, bottom - offset);
}

}  // namespace ombrix::app
