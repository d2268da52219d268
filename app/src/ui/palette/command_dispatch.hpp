#pragma once

// What each command of the registry does, as a table (execute_command in
// operations.hpp runs it).

#include <span>
#include <string_view>

#include "ombrix/ui/app.hpp"

namespace ombrix::ui {
class Window;
}

namespace ombrix::app {

class AppWindow;

struct CommandRun {
    std::string_view id;
    void (*run)(AppWindow&, ui::Window*, ui::Context<AppWindow>&);
};

// One row per registry record, in registry order.
std::span<const CommandRun> command_runs();

}  // namespace ombrix::app
