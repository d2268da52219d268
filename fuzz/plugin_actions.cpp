// Plugin answers: any text is read as actions or refused with a message,
// within the limits it was given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/core/uuid.hpp"
#include "ombrix/plugins/action.hpp"

using namespace ombrix::plugins;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ombrix::core::UuidGenerator ids;
    // Small limits, so the fuzzer reaches them.
    const ActionLimits limits{.max_entries = 64, .max_bytes = 32 * 1024};
    auto actions = read_plugin_actions(text, ids, limits);
    if (!actions) {
        if (actions.error().full_message().empty()) std::abort();
        return 0;
    }
    if (count_action_entries(*actions) > limits.max_entries) std::abort();
    return 0;
}
