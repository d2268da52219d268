#pragma once

// The status-bar messages of update checks, Chinese or English. Errors are
// shown by their outermost message only.

#include <string>
#include <string_view>

namespace ombrix::app::update_texts {

std::string check_started(bool zh);
std::string fetch_failed(bool zh, std::string_view error);
// No release feed is set: where to set one.
std::string no_feed(bool zh);
std::string downloading(bool zh, std::string_view version);
std::string installed(bool zh, std::string_view version);
std::string install_failed(bool zh, std::string_view error);
std::string up_to_date(bool zh, std::string_view running_version);
std::string relaunch_failed(bool zh, std::string_view error);

}  // namespace ombrix::app::update_texts
