#include "ombrix/net/fetch.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "fetch_internal.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::net {

namespace {

constexpr std::string_view kUnsupported = "仅支持 http:// 或 https:// 协议";

// A body is collected in one buffer that does not move while it stays under
// this size. Growing a string copies everything read so far into newly
// mapped pages, and first touches of fresh pages cost more than the transfer
// itself; a reservation costs nothing until a page is written.
constexpr size_t kBodyReservation = 8u << 20;
// A body this small moves to a buffer of its own size, so the caller does
// not keep the reservation.
constexpr size_t kSmallBody = 64u << 10;

bool is_web_address(std::string_view t) {
    return t.starts_with("https://") || t.starts_with("http://");
}

// White space or control characters inside an address could split it or
// smuggle header lines; such an address never reaches curl.
bool has_blank_or_control(std::string_view t) {
    size_t i = 0;
    while (i < t.size()) {
        size_t start = i;
        auto cp = core::decode_utf8(t, i);
        if (!cp) {
            i = start + 1;
            continue;
        }
        if (*cp < 0x20 || *cp == 0x7f || (*cp >= 0x80 && *cp < 0xa0) || core::is_white_space(*cp)) {
            return true;
        }
    }
    return false;
}

core::Result<std::string> read_local(const std::filesystem::path& path, size_t max_bytes) {
    auto bytes = read_regular_file(path, max_bytes);
    if (!bytes) {
        return std::unexpected(
            fetch_error(FetchErrc::LocalRead, "读取本地文件失败: " + bytes.error().message()));
    }
    return bytes;
}

core::VoidResult check_web_address(std::string_view t) {
    if (!is_web_address(t)) {
        return std::unexpected(fetch_error(FetchErrc::Unsupported, std::string(kUnsupported)));
    }
    if (has_blank_or_control(t)) {
        return std::unexpected(fetch_error(FetchErrc::BadAddress, "网址包含空白或控制字符"));
    }
    return {};
}

}  // namespace

core::Result<std::string> fetch_url_bytes(std::string_view url, const FetchOptions& options) {
    std::string_view t = core::trim(url);
    if (t.size() >= 7 && t.starts_with("file://")) {
        return read_local(std::filesystem::path(std::string(t.substr(7))), options.max_body_bytes);
    }
    if (is_web_address(t)) {
        if (auto ok = check_web_address(t); !ok) return std::unexpected(ok.error());
        std::string body;
        body.reserve(std::min(options.max_body_bytes, kBodyReservation));
        auto fetched = run_curl(t, options, [&body](std::string_view chunk) -> core::VoidResult {
            body.append(chunk);
            return {};
        });
        if (!fetched) return std::unexpected(fetched.error());
        if (body.size() <= kSmallBody) body.shrink_to_fit();
        return body;
    }
    std::string path(t);
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        return read_local(path, options.max_body_bytes);
    }
    return std::unexpected(fetch_error(FetchErrc::Unsupported, std::string(kUnsupported)));
}

core::Result<std::string> fetch_url_text(std::string_view url, const FetchOptions& options) {
    std::string_view t = core::trim(url);
    if (!is_web_address(t)) {
        return std::unexpected(fetch_error(FetchErrc::Unsupported, std::string(kUnsupported)));
    }
    auto bytes = fetch_url_bytes(url, options);
    if (!bytes) return bytes;
    if (!core::is_valid_utf8(*bytes)) {
        return std::unexpected(fetch_error(
            FetchErrc::NotUtf8, "响应不是有效 UTF-8: " + utf8_error_description(*bytes)));
    }
    return bytes;
}

core::Result<size_t> fetch_to_sink(std::string_view url, const FetchSink& sink,
                                   const FetchOptions& options) {
    std::string_view t = core::trim(url);
    if (auto ok = check_web_address(t); !ok) return std::unexpected(ok.error());
    return run_curl(t, options, sink);
}

}  // namespace ombrix::net
