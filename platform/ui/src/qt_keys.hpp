#pragma once

#include <QtCore/Qt>
#include <optional>
#include <string>

#include "ombrix/ui/input.hpp"

namespace ombrix::ui {

Modifiers modifiers_from_qt(Qt::KeyboardModifiers m);
// The keystroke of a Qt key event; none for a lone modifier key.
std::optional<Keystroke> keystroke_from_qt(int key, Qt::KeyboardModifiers m,
                                           const std::string& text);

}  // namespace ombrix::ui
