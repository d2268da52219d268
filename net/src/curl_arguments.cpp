#include <string>

#include "fetch_internal.hpp"

namespace ombrix::net {

std::vector<std::string> curl_arguments(std::string_view url, const FetchOptions& options) {
    // "-q" must come first: no curlrc of the user's changes what a fetch does.
    std::vector<std::string> args = {
        "-q",      "-fsSL",       "--max-time",    std::to_string(options.max_time.count()),
        "--proto", "=http,https", "--proto-redir", "=http,https"};
    if (options.connect_timeout) {
        args.push_back("--connect-timeout");
        args.push_back(std::to_string(options.connect_timeout->count()));
    }
    if (!options.user_agent.empty()) {
        args.push_back("-A");
        args.push_back(options.user_agent);
    }
    for (const auto& header : options.headers) {
        args.push_back("-H");
        args.push_back(header);
    }
    // Nothing after "--" is read as an option, whatever the address holds.
    args.push_back("--");
    args.emplace_back(url);
    return args;
}

}  // namespace ombrix::net
