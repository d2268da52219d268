#pragma once

#include <string>

class QString;

namespace ombrix::ui {

// Creates the Qt application object when none exists (tests, benchmarks);
// picks the offscreen platform when there is no display.
void ensure_gui_application();
// The fonts folder that ships with the sources.
std::string bundled_fonts_dir();

QString to_qstring(std::string_view s);
std::string from_qstring(const QString& s);

}  // namespace ombrix::ui
