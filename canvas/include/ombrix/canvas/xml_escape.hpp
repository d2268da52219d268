#pragma once

#include <string>
#include <string_view>

namespace ombrix::canvas {

// Text made safe for SVG content and attribute values: "&", "<", ">" and
// the double quote become entities (the apostrophe stays); characters XML
// 1.0 forbids (controls other than tab, line feed and carriage return,
// U+FFFE, U+FFFF) are dropped and invalid UTF-8 becomes U+FFFD, so an SVG
// parser never refuses the result.
std::string xml_escape(std::string_view text);

}  // namespace ombrix::canvas
