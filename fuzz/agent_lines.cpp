// Lines from an agent process: each line is read as strict JSON and handed
// to every reader of the client's protocol, which must take anything.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/json.hpp"

using namespace ombrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminating zero, so its length must go along with it.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = core::parse_json_strict(text);
    // Only a JSON object goes on to the readers. Their results are dropped: what counts is that
    // none of them crashes or lets an exception out.
    if (!message || !message->is_object()) return 0;
    (void)agent::answer_id(*message);
    (void)agent::parse_acp_message(*message);
    (void)agent::read_elicitation_request(*message);
    (void)agent::extract_permission_option_ids(*message);
    if (auto method = message->find("method"); method != message->end() && method->is_string()) {
        (void)agent::is_permission_method(method->get_ref<const std::string&>());
    }
    if (auto result = message->find("result"); result != message->end()) {
        (void)agent::parse_auth_methods(*result);
        (void)agent::parse_session_new_result(*result);
        (void)agent::auth_result_link(*result);
        // The result may be any JSON value, so its options are read only once it is known to be an
        // object.
        if (auto options = result->find("configOptions");
            result->is_object() && options != result->end()) {
            (void)agent::parse_config_options(*options);
        }
    }
    if (auto error = message->find("error"); error != message->end()) {
        (void)agent::extract_auth_methods_from_error(*error, {});
        // The text made from the error feeds the next check, so odd errors exercise both.
        std::string shown = agent::auth_error_text(*error);
        (void)agent::is_retired_login_error(shown);
    }
    return 0;
}
