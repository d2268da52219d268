#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ombrix/core/error.hpp"
#include "ombrix/net/fetch.hpp"

namespace ombrix::update {

// Release notes: one text for every language, or one per locale code.
struct ReleaseNotes {
    using Plain = std::string;
    using ByLocale = std::map<std::string, std::string>;
    std::variant<Plain, ByLocale> value;

    // The notes for `locale` (empty means "zh-CN"), trimmed; none when
    // there is no non-blank text. A map is searched for the locale, then its
    // language part (before '-' or '_'), then "en-US", "en", "zh-CN", "zh",
    // then any key, all ignoring ASCII case.
    std::optional<std::string_view> resolve(std::string_view locale) const;
};

// Where a feed came from. Only a feed read from this machine may point at
// archives on this machine; a feed fetched from the network may only name
// http(s) addresses.
enum class FeedSource {
    Remote,  // fetched with curl
    Local,   // a file:// address or an existing local path
};

// The release feed document.
struct JsonRelease {
    std::string version;                // as read, untrimmed
    std::string url;                    // as read, untrimmed
    std::optional<std::string> sha256;  // hexadecimal, either case
    std::optional<ReleaseNotes> notes;
    FeedSource source = FeedSource::Remote;  // not part of the JSON
};

// Reads a feed document: an object with "version", "url" (strings,
// required), "sha256" (string or null) and "notes" (string, object of
// strings, or null); other keys are skipped. The same four values as an
// array in that order are accepted. Duplicate keys, wrong types and bad
// notes fail with "解析更新 JSON 失败（预期格式: {"version": "...", "url": "..."}）";
// a blank version or url fails with "更新清单缺少有效的 version 或 url 字段".
// The messages are in English when not `chinese`.
core::Result<JsonRelease> parse_release(std::string_view text, bool chinese = true);

// The platform a release is asked for.
struct PlatformInfo {
    std::string os = "linux";
    std::string arch;        // the machine name from uname(2), e.g. "x86_64"
    std::string asset_name;  // "Ombrix-linux-<arch>.tar.gz"

    // This machine's values.
    static PlatformInfo current();
    // The values for a given machine name.
    static PlatformInfo for_arch(std::string arch);
};

// Placeholder until a release server exists; a fetch of it fails cleanly.
inline constexpr std::string_view DEFAULT_UPDATE_FEED_URL =
    "https://releases.ombrix.invalid/latest.json";

// The feed address to use: `env_override` (the OMBRIX_UPDATE_URL variable)
// when set, valid UTF-8 and not blank, else `configured` when not blank
// (both trimmed), else `DEFAULT_UPDATE_FEED_URL`.
std::string resolve_update_feed_url(std::string_view configured,
                                    const std::optional<std::string>& env_override);
// The same with the process's OMBRIX_UPDATE_URL.
std::string resolve_update_feed_url(std::string_view configured);

// The address to request. An http(s) address whose part before the first
// '?' ends in ".json" is returned trimmed; another http(s) address gets
// "asset=…&os=…&arch=…&locale=…" after '?' (or '&' when it already holds a
// '?'), the locale "zh-CN" when empty, values not percent-encoded. Any other
// address is returned trimmed.
std::string build_release_check_url(std::string_view feed_url, std::string_view locale,
                                    const PlatformInfo& platform);

struct FeedOptions {
    // The platform sent with the request. Default: this machine.
    PlatformInfo platform = PlatformInfo::current();
    // curl and its environment; the time limits, headers and user agent are
    // set by `fetch_latest_release`. Default: "/usr/bin/curl".
    net::FetchOptions fetch = {.curl_program = "/usr/bin/curl"};
    // How long the whole request may take before it is given up. Default 20 s.
    std::chrono::seconds max_time{20};
    // The language of the failures' own words: Chinese, else English (the
    // address and what curl said stay as they are).
    bool chinese = true;
};

// Fetches and reads the feed. A "file://" address or an existing local path
// is read from disk (source `Local`); an http(s) address is fetched with
// curl (8 s to connect, `max_time` in all, Accept and Accept-Language headers, user
// agent "Ombrix/<version> (<os>; <arch>; <locale>)") (source `Remote`). Any
// other address never reaches curl. Failures: "读取本地更新清单失败: {}",
// "无法调用系统 curl 检查更新", "请求更新接口失败 ({}): {}",
// "更新接口返回的不是有效 UTF-8 文本" and the texts of `parse_release`.
// Blocks; never call it on the interface thread.
core::Result<JsonRelease> fetch_latest_release(std::string_view feed_url, std::string_view locale,
                                               const FeedOptions& options = {});

}  // namespace ombrix::update
