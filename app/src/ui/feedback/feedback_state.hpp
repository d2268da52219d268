#pragma once

// The status-bar text and the toast stack.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/feedback/toasts.hpp"

namespace ombrix::app {

struct FeedbackState {
    std::string status_message = "已保存";
    std::vector<ToastNotification> toasts;
    uint64_t next_toast_id = 1;
};

}  // namespace ombrix::app
