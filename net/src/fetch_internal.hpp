#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/net/fetch.hpp"

namespace ombrix::net {

// An error whose message is the ready-to-show `text` and whose code is `errc`.
core::Error fetch_error(FetchErrc errc, std::string text);

// curl's argument vector: the fixed flags, the options, "--", the address.
std::vector<std::string> curl_arguments(std::string_view url, const FetchOptions& options);

// Runs curl on an http(s) address and hands the body to `sink`. Returns the
// body size; errors are finished texts ("网络请求执行失败: …", "HTTP 请求失败: …").
core::Result<size_t> run_curl(std::string_view url, const FetchOptions& options,
                              const FetchSink& sink);

// Reads a regular file whole without ever blocking on a FIFO or device; at
// most `max_bytes`. The error is the bare system error text.
core::Result<std::string> read_regular_file(const std::filesystem::path& path, size_t max_bytes);

// Rust-style description of the first invalid UTF-8 sequence, e.g.
// "invalid utf-8 sequence of 1 bytes from index 3" or
// "incomplete utf-8 byte sequence from index 5". Empty for valid text.
std::string utf8_error_description(std::string_view bytes);

}  // namespace ombrix::net
