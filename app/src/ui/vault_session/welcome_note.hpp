#pragma once

#include <string_view>

namespace ombrix::app {

// The note written into a vault that holds no note yet.
std::string_view welcome_note_text();

}  // namespace ombrix::app
