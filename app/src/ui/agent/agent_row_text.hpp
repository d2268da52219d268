#pragma once

// What a transcript row of the agent panel says. The rows the client writes
// itself (connection notices, tool calls, errors, refusals) are kept in
// their Chinese wording; each is read back against the Chinese text of its
// locale pack key ("sidebar.agent.notice.…") and said again in the
// interface's language. Every other row reads as written.

#include <string>

#include "ombrix/agent/panel_model.hpp"

namespace ombrix::app {

class AppWindow;

std::string agent_row_text(const AppWindow& w, const agent::AcpChatMessage& message);

}  // namespace ombrix::app
