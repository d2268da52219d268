// The per-vault state file: any text is read or refused, and a state that
// reads writes back to text that reads to the same state.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell_state/persisted_state.hpp"

using namespace ombrix::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto state = PersistedAppState::from_json_text(text);
    if (!state) return 0;
    auto written = state->to_json_text();
    if (!written) return 0;
    auto again = PersistedAppState::from_json_text(*written);
    if (!again) std::abort();
    auto rewritten = again->to_json_text();
    if (!rewritten || *rewritten != *written) std::abort();
    return 0;
}
