/*
 * Obtains and reads the release feed that says which version exists and where its archive is. An
 * address is chosen from the environment, the configuration or the default, extended with platform
 * and locale, and then read as a local file or fetched over the web. Both ways end in
 * parse_release, which checks the JSON strictly, and the result records which way was taken. That
 * record matters later, because the download accepts local archive paths only from a local feed.
 * Error texts follow the chosen language.
 */
#include "ombrix/update/release.hpp"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <utility>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/update/version.hpp"

namespace ombrix::update {

namespace {

constexpr std::string_view kParseFailed =
    "解析更新 JSON 失败（预期格式: {\"version\": \"...\", \"url\": \"...\"}）";
constexpr std::string_view kParseFailedEnglish =
    "Could not read the release feed (expected {\"version\": \"...\", \"url\": \"...\"})";
constexpr std::string_view kMissingFields = "更新清单缺少有效的 version 或 url 字段";
constexpr std::string_view kMissingFieldsEnglish = "The release feed has no valid version or url";

// What the fetch layer said, in English where it is one of its own
// Chinese texts; curl's own words stay.
std::string english_fetch_detail(std::string_view detail) {
    static constexpr std::pair<std::string_view, std::string_view> kDetails[] = {
        {"请求超时", "timed out"},
        {"仅支持 http:// 或 https:// 协议", "only http:// and https:// addresses are supported"},
    };
    // Only an exact match is translated; text that merely contains one of these phrases falls
    // through to the checks below.
    for (const auto& [chinese, english] : kDetails) {
        if (detail == chinese) return std::string(english);
    }
    constexpr std::string_view kTooLarge = "响应超过 ";
    if (detail.starts_with(kTooLarge) && detail.ends_with(" 字节上限")) {
        // Cuts out the number between the fixed texts: "响应超过 4194304 字节上限" gives "the answer is
        // larger than 4194304 bytes".
        std::string_view bytes = detail.substr(kTooLarge.size());
        bytes.remove_suffix(std::string_view(" 字节上限").size());
        return "the answer is larger than " + std::string(bytes) + " bytes";
    }
    return std::string(detail);
}

// The text of the running language: Chinese when `chinese`, else English.
std::string said(bool chinese, std::string_view chinese_text, std::string_view english_text) {
    return std::string(chinese ? chinese_text : english_text);
}

bool is_web_address(std::string_view t) {
    return t.starts_with("http://") || t.starts_with("https://");
}

// "zh-CN" gives "zh" and "en_US" gives "en". Without a separator the whole code is returned,
// because find_first_of yields npos.
std::string_view language_part(std::string_view code) {
    return code.substr(0, code.find_first_of("-_"));
}

std::string_view locale_or_default(std::string_view locale) {
    return locale.empty() ? std::string_view("zh-CN") : locale;
}

// Fills `notes`; false when the value is neither form.
bool read_notes(const core::Json& value, ReleaseNotes& notes) {
    if (value.is_string()) {
        notes.value.emplace<ReleaseNotes::Plain>(value.get<std::string>());
        return true;
    }
    if (!value.is_object()) return false;
    // Discards any earlier value and starts an empty map. When a later entry is not a string, the
    // map stays partly filled, so the caller must drop the notes on false, as read_release does.
    auto& map = notes.value.emplace<ReleaseNotes::ByLocale>();
    for (const auto& [key, text] : value.items()) {
        if (!text.is_string()) return false;
        map[key] = text.get<std::string>();
    }
    return true;
}

// Accepts an object with named fields or an array in the fixed order version, url, sha256, notes.
// Only the first two are required, hence the minimum array length of 2.
core::Result<JsonRelease> read_release(const core::Json& doc) {
    if (!doc.is_object() && !(doc.is_array() && doc.size() >= 2 && doc.size() <= 4)) {
        return core::fail("expected an object or an array of 2 to 4 values");
    }
    JsonRelease release;
    const auto* version = core::record_field(doc, "version", 0);
    const auto* url = core::record_field(doc, "url", 1);
    if (!version || !version->is_string()) return core::fail("missing or invalid `version`");
    if (!url || !url->is_string()) return core::fail("missing or invalid `url`");
    release.version = version->get<std::string>();
    release.url = url->get<std::string>();
    // An explicit null counts the same as a missing field. The digest's form is not checked here;
    // download_release_asset refuses a missing or malformed one.
    if (const auto* sha = core::record_field(doc, "sha256", 2); sha && !sha->is_null()) {
        if (!sha->is_string()) return core::fail("invalid `sha256`");
        release.sha256 = sha->get<std::string>();
    }
    if (const auto* notes = core::record_field(doc, "notes", 3); notes && !notes->is_null()) {
        if (!read_notes(*notes, release.notes.emplace())) {
            return core::fail("data did not match any variant of untagged enum ReleaseNotes");
        }
    }
    return release;
}

// Copies the value, since a later change to the environment may invalidate the pointer from
// getenv. A variable that is set but empty gives an empty string, not nullopt.
std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

core::Error wrap(core::Error cause, std::string message) {
    return std::move(cause).context(std::move(message));
}

}  // namespace

// Picks the notes for a locale, going from the closest match to the loosest. The returned view
// points into this object's own strings, so it must not outlive the object or a change to it.
// Blank texts are treated as absent throughout.
std::optional<std::string_view> ReleaseNotes::resolve(std::string_view locale) const {
    if (const auto* plain = std::get_if<Plain>(&value)) {
        auto text = core::trim(*plain);
        if (text.empty()) return std::nullopt;
        return text;
    }
    const auto& map = std::get<ByLocale>(value);
    std::string_view wanted = locale_or_default(locale);
    // Returns the first non-blank text whose key satisfies the test. A blank entry does not stop
    // the search, so a matching key with empty text lets a looser rule decide.
    auto find = [&](auto&& matches) -> std::optional<std::string_view> {
        for (const auto& [key, text] : map) {
            auto trimmed = core::trim(text);
            if (!trimmed.empty() && matches(std::string_view(key))) return trimmed;
        }
        return std::nullopt;
    };
    // The inner lambda holds a view of the code, not a copy of its text, so the code must stay
    // alive while the lambda is used.
    auto exactly = [](std::string_view code) {
        return [code](std::string_view key) { return core::ascii_iequals(key, code); };
    };
    if (auto hit = find(exactly(wanted))) return hit;
    // Compares languages without their regions: with "en-GB" wanted and only "en-US" and "zh-CN"
    // present, the "en-US" text is chosen.
    if (auto hit = find([&](std::string_view key) {
            return core::ascii_iequals(language_part(key), language_part(wanted));
        })) {
        return hit;
    }
    // Reached when the wanted language has no text. For "fr" with "zh-CN" and "en" present, "en"
    // wins, since the order of this list decides and not that of the map.
    for (std::string_view code : {"en-US", "en", "zh-CN", "zh"}) {
        if (auto hit = find(exactly(code))) return hit;
    }
    // As a last resort, the first non-blank text in map order is better than showing none.
    return find([](std::string_view) { return true; });
}

// Turns feed text into a release, or fails with kind Invalid. The low-level cause is kept and
// wrapped in a message that shows the expected format.
core::Result<JsonRelease> parse_release(std::string_view text, bool chinese) {
    const std::string parse_failed = said(chinese, kParseFailed, kParseFailedEnglish);
    auto doc = core::parse_json_strict(text);
    if (!doc) {
        return std::unexpected(wrap(doc.error(), parse_failed).with_kind(core::ErrorKind::Invalid));
    }
    auto release = read_release(*doc);
    if (!release) {
        return std::unexpected(
            wrap(release.error(), parse_failed).with_kind(core::ErrorKind::Invalid));
    }
    // read_release only proves that both fields are strings, so empty or blank ones are caught
    // here.
    if (core::trim(release->version).empty() || core::trim(release->url).empty()) {
        return core::fail(core::ErrorKind::Invalid,
                          said(chinese, kMissingFields, kMissingFieldsEnglish));
    }
    return release;
}

PlatformInfo PlatformInfo::for_arch(std::string arch) {
    PlatformInfo info;
    // Built before arch is moved from below. For "x86_64" the name is
    // "Ombrix-linux-x86_64.tar.gz".
    info.asset_name = "Ombrix-linux-" + arch + ".tar.gz";
    info.arch = std::move(arch);
    return info;
}

PlatformInfo PlatformInfo::current() {
    struct utsname name {};
    // If uname fails, the platform is still usable and simply carries the architecture "unknown".
    if (::uname(&name) != 0) return for_arch("unknown");
    return for_arch(name.machine);
}

// The override wins over the configured address, and the built-in default comes last. An override
// that is blank or not valid UTF-8 is ignored, not reported as an error.
std::string resolve_update_feed_url(std::string_view configured,
                                    const std::optional<std::string>& env_override) {
    if (env_override && core::is_valid_utf8(*env_override)) {
        auto trimmed = core::trim(*env_override);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    auto trimmed = core::trim(configured);
    if (!trimmed.empty()) return std::string(trimmed);
    return std::string(DEFAULT_UPDATE_FEED_URL);
}

std::string resolve_update_feed_url(std::string_view configured) {
    return resolve_update_feed_url(configured, env_text("OMBRIX_UPDATE_URL"));
}

// Adds asset, os, arch and locale to a web address so that the server can choose a fitting
// release. Other addresses, such as file paths, come back trimmed but otherwise unchanged.
std::string build_release_check_url(std::string_view feed_url, std::string_view locale,
                                    const PlatformInfo& platform) {
    std::string url(core::trim(feed_url));
    if (!is_web_address(url)) return url;
    // Only the part before the query decides: "latest.json?x=1" counts as a static JSON file and
    // gets no parameters.
    std::string_view before_query = std::string_view(url).substr(0, url.find('?'));
    if (before_query.ends_with(".json")) return url;
    // An address that already has a query is continued with "&"; a second "?" would not start a
    // new one.
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    url += separator;
    url += "asset=" + platform.asset_name + "&os=" + platform.os + "&arch=" + platform.arch +
           "&locale=" + std::string(locale_or_default(locale));
    return url;
}

core::Result<JsonRelease> fetch_latest_release(std::string_view feed_url, std::string_view locale,
                                               const FeedOptions& options) {
    std::string address = build_release_check_url(feed_url, locale, options.platform);
    std::optional<std::string> local_path;
    if (address.size() >= 7 && address.starts_with("file://")) {
        local_path = address.substr(7);
    } else if (struct stat st{}; !address.empty() && ::stat(address.c_str(), &st) == 0) {
        local_path = address;
    }

    std::string text;
    FeedSource source = FeedSource::Remote;
    if (local_path) {
        auto read = core::read_file_utf8(*local_path);
        if (!read) {
            return std::unexpected(
                wrap(read.error(), said(options.chinese, "读取本地更新清单失败: ",
                                        "Could not read the local release "
                                        "feed: ") +
                                       *local_path));
        }
        text = std::move(*read);
        source = FeedSource::Local;
    } else {
        std::string_view shown_locale = locale_or_default(locale);
        // A copy, so that the limits and headers set here do not leak into the caller's options.
        net::FetchOptions fetch = options.fetch;
        fetch.connect_timeout = std::chrono::seconds{8};
        fetch.max_time = options.max_time;
        fetch.headers = {"Accept: application/json",
                         "Accept-Language: " + std::string(shown_locale)};
        fetch.user_agent = "Ombrix/" + std::string(APP_VERSION) + " (" + options.platform.os +
                           "; " + options.platform.arch + "; " + std::string(shown_locale) + ")";
        // Caps the answer at 4 MiB (4194304 bytes), which bounds the memory used, since the whole
        // feed is held in one string.
        fetch.max_body_bytes = 4u << 20;
        auto fetched = net::fetch_url_bytes(address, fetch);
        if (!fetched) {
            const auto& error = fetched.error();
            if (error.code() == net::FetchErrc::Start) {
                return std::unexpected(
                    wrap(error, said(options.chinese, "无法调用系统 curl 检查更新",
                                     "Could not run curl to check for "
                                     "updates")));
            }
            std::string detail = error.message();
            constexpr std::string_view kHttpPrefix = "HTTP 请求失败: ";
            // Dropped because the message built below already says that the request failed.
            if (detail.starts_with(kHttpPrefix)) detail.erase(0, kHttpPrefix.size());
            if (!options.chinese) detail = english_fetch_detail(detail);
            return std::unexpected(
                wrap(error,
                     said(options.chinese, "请求更新接口失败 (", "The update request failed (") +
                         address + "): " + detail)
                    .with_kind(error.code() == net::FetchErrc::Http ? core::ErrorKind::Network
                                                                    : core::ErrorKind::Invalid));
        }
        // Checked before parsing, so that a binary answer gets its own message instead of a JSON
        // syntax error. The local branch reads through read_file_utf8 instead.
        if (!core::is_valid_utf8(*fetched)) {
            return core::fail(core::ErrorKind::Invalid,
                              said(options.chinese, "更新接口返回的不是有效 UTF-8 文本",
                                   "The update feed did not answer with UTF-8 text"));
        }
        text = std::move(*fetched);
    }

    auto release = parse_release(text, options.chinese);
    if (!release) return release;
    // The parser sees only text and cannot know where it came from, so the source is set here.
    // download_release_asset relies on it to decide whether a local archive path is allowed.
    release->source = source;
    return release;
}

}  // namespace ombrix::update
