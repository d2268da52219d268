#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::net {

// Web addresses are fetched by the `curl` program, started from an argument
// vector with the address after "--"; only http:// and https:// addresses
// reach it, and redirects may only lead to http or https. Errors are
// ready-to-show Chinese texts in `Error::message()`; `Error::code()` holds a
// `FetchErrc` for callers that branch on the kind of failure.

// What went wrong, for branching (compare with `error.code() == FetchErrc::Http`).
enum class FetchErrc {
    Unsupported = 1,  // not an http(s) address (nor a file address or existing path, where allowed)
    BadAddress,       // white space or control characters inside the address
    LocalRead,        // a file address or local path could not be read
    Start,            // curl could not be started
    Http,             // curl ended without success (HTTP status >= 400, no connection, time-out)
    TooLarge,         // the body went over `max_body_bytes`
    NotUtf8,          // `fetch_url_text` got a body that is not UTF-8
    Sink,             // the sink of `fetch_to_sink` refused a chunk
};

const std::error_category& fetch_category();
std::error_code make_error_code(FetchErrc errc);

struct FetchOptions {
    // The curl program: a bare name is looked up on PATH. Default "curl".
    std::string curl_program = "curl";
    // Passed as --max-time; curl gives up after it. Default 15 s.
    std::chrono::seconds max_time{15};
    // Passed as --connect-timeout when set. Default: not passed.
    std::optional<std::chrono::seconds> connect_timeout;
    // Passed as -A when not empty. Default: curl's own.
    std::string user_agent;
    // Each passed as -H, in order.
    std::vector<std::string> headers;
    // Largest body accepted; curl is killed past it. Default 32 MiB. Local
    // files larger than this are refused too.
    size_t max_body_bytes = 32u << 20;
    // Variables set for curl on top of the inherited environment (tests use
    // CURL_CA_BUNDLE). Default none.
    std::vector<std::pair<std::string, std::string>> env;
};

// Reads an address whole. After trimming Unicode white space from both ends
// (all prefix tests are case-sensitive):
// - "file://…": reads the file named by the rest, used unchanged (no host,
//   no percent-decoding);
// - "http://…" or "https://…": fetched with curl ("-fsSL", "--max-time", …);
// - anything else: read as a local path when something exists there (links
//   followed), else "仅支持 http:// 或 https:// 协议".
// Local files are read only when they are regular files; a folder fails
// with the read error ("读取本地文件失败: Is a directory"), a FIFO or device
// is refused without blocking. Failures: "读取本地文件失败: {}",
// "网络请求执行失败: {}" (curl missing), "HTTP 请求失败: {}" (curl's trimmed
// error output), "网址包含空白或控制字符".
core::Result<std::string> fetch_url_bytes(std::string_view url, const FetchOptions& options = {});

// Fetches an http(s) address and checks that the body is UTF-8. Anything
// else than http:// or https:// (after trimming) fails with
// "仅支持 http:// 或 https:// 协议"; a body that is not UTF-8 fails with
// "响应不是有效 UTF-8: {}" naming the first invalid sequence.
core::Result<std::string> fetch_url_text(std::string_view url, const FetchOptions& options = {});

// Receives the body chunk by chunk, in order; an error stops the transfer
// (curl is killed) and is returned unchanged.
using FetchSink = std::function<core::VoidResult(std::string_view chunk)>;

// Streams an http(s) address to `sink` as it arrives, for downloads too big
// to hold (raise `max_body_bytes`). Returns the number of body bytes. The
// sink may have received part of a body that then failed (time-out,
// truncation, too large): callers write to a temporary file and keep it only
// on success. Same address rules and texts as `fetch_url_text`.
core::Result<size_t> fetch_to_sink(std::string_view url, const FetchSink& sink,
                                   const FetchOptions& options = {});

}  // namespace ombrix::net

template <>
struct std::is_error_code_enum<ombrix::net::FetchErrc> : std::true_type {};
