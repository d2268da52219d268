#pragma once

#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::canvas {

// The largest page side a PDF reader accepts, in points (200 inches).
inline constexpr double kMaxPdfPageSide = 14400.0;

// The most pages one picture is cut into.
inline constexpr int kMaxPdfPages = 1000;

// Converts an SVG picture to PDF bytes at 72 dpi (one SVG unit is one
// point), text kept as text with its fonts embedded, content compressed.
// A picture wider than kMaxPdfPageSide is scaled down to that width; one
// taller than that (after scaling) is cut into equal pages no taller than
// it, top to bottom. The Apple and Windows font names the exports use
// (Menlo, Georgia, PingFang SC, …) resolve to DejaVu and WenQuanYi fonts.
//
// Errors (their message is the text to show): "SVG 解析失败: {}" when the
// SVG does not parse, "PDF 生成失败: {}" when the PDF cannot be made, also
// for a picture without a usable size: none, not finite, under one point
// tall once scaled to the page width, or more than kMaxPdfPages pages.
// Slow (tens of milliseconds and more): call it off the interface thread.
// Holds no state, so several conversions may run at once on different
// threads.
core::Result<std::string> svg_to_pdf_bytes(std::string_view svg);

}  // namespace ombrix::canvas
