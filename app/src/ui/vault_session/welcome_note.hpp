#pragma once

#include <string>

namespace ombrix::app {

// The note written into a vault that holds no note yet. Its shortcut list
// shows the chords as this system's keyboards name them.
std::string welcome_note_text();

}  // namespace ombrix::app
