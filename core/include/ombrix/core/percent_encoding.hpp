#pragma once

// Percent-encoded text as links and URLs carry it ("my%20photo.png").

#include <string>
#include <string_view>

namespace ombrix::core {

// Every "%" followed by two hexadecimal digits (either case) becomes the
// byte they name; everything else, a lone or malformed "%" included, is
// kept as written. The result may be invalid UTF-8 when the input encodes
// such bytes.
std::string percent_decode(std::string_view text);

}  // namespace ombrix::core
