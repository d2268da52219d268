#pragma once

// Self-update: the status shown by settings and the status bar, the feed
// and the automatic checks.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ombrix/update/release.hpp"
#include "ui/editor_input.hpp"

namespace ombrix::app {

struct AutoUpdateStatus {
    struct Idle {};
    struct Checking {};
    struct Downloading {
        std::string version;
    };
    struct Installing {
        std::string version;
    };
    // Installed and waiting for a restart.
    struct Installed {
        std::string version;
        std::optional<update::ReleaseNotes> notes;
    };
    struct UpToDate {
        std::string version;
    };
    struct Failed {
        std::string message;
    };
    using Value =
        std::variant<Idle, Checking, Downloading, Installing, Installed, UpToDate, Failed>;
    Value value = Idle{};

    // A check, download or install is under way.
    bool busy() const {
        return std::holds_alternative<Checking>(value) ||
               std::holds_alternative<Downloading>(value) ||
               std::holds_alternative<Installing>(value);
    }
};

struct UpdateState {
    AutoUpdateStatus update_status;
    std::string update_feed_url;
    bool auto_update_enabled = true;
    // Silent checks the hourly task asked for (a busy check refuses them).
    uint64_t silent_update_checks = 0;
    EditorInput update_feed_input;
};

}  // namespace ombrix::app
