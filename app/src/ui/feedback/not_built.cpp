// The message of a command whose feature is not built yet.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

void report_not_built(AppWindow& w, std::string_view what, WindowCx& cx) {
    set_status(w, LocalText{fmt::format("尚未提供: {}", what),
                            fmt::format("Not available yet: {}", what)});
    cx.notify();
}

}  // namespace ombrix::app
