#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::agent {

// Opening what a login needs, for the view to call once the user confirmed.
// The connection thread never opens anything itself.

// Opens an http:// or https:// link (trimmed) with the desktop's opener,
// "xdg-open", given the link as its only argument; the opener runs detached
// and is not waited for. Errors: "仅支持打开 http/https 链接" for any other
// link, "无法拉起浏览器: …" when the opener cannot be started.
std::expected<void, std::string> open_browser_url(std::string_view link);

// Runs a login command in a terminal window, detached: `$TERMINAL -e argv…`
// when TERMINAL names a program, else `x-terminal-emulator -e argv…`. Only
// the argument vector given is run; nothing passes through a shell. Errors:
// "登录命令为空" for an empty vector, "无法启动终端: …" when no terminal can
// be started.
std::expected<void, std::string> start_terminal_login(const std::vector<std::string>& argv);

}  // namespace ombrix::agent
