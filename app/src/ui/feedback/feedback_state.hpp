#pragma once

// The status-bar text and the toast stack.

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/local_text.hpp"
#include "ui/feedback/toasts.hpp"

namespace ombrix::app {

struct FeedbackState {
    // The status text as shown, in the interface language.
    std::string status_message = "已保存";
    // What it says, to say it again after the language changes; none for a
    // text that reads the same in every language.
    TextSource status_source = LocalText{"已保存", "Saved"};
    // The status text reports a failure (it came with an error toast) and
    // is drawn as one; any later status text clears it.
    bool status_is_error = false;
    std::vector<ToastNotification> toasts;
    uint64_t next_toast_id = 1;
};

}  // namespace ombrix::app
