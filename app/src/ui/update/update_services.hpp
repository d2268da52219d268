#pragma once

// What an update check talks to: the feed and install options, the feed
// address override and the relaunch. The program uses this machine's;
// tests give a local server, a temporary install folder and a fake relaunch.

#include <functional>
#include <optional>
#include <string>

#include "ombrix/core/error.hpp"
#include "ombrix/update/install.hpp"
#include "ombrix/update/release.hpp"

namespace ombrix::app {

struct UpdateServices {
    // How the feed is fetched. Default: this machine, /usr/bin/curl, 20 s.
    update::FeedOptions feed;
    // Where and how a release is installed. Default: the install folder this
    // program runs from.
    update::InstallOptions install;
    // The OMBRIX_UPDATE_URL override of the feed address; none for no
    // override.
    std::optional<std::string> feed_url_override;
    // Starts the installed program; none for `update::spawn_relaunch_process`.
    std::function<core::VoidResult()> relaunch;

    // This process's: the defaults, with OMBRIX_UPDATE_URL read now.
    static UpdateServices from_process();
};

}  // namespace ombrix::app
