/*
 * Checks how a release feed is chosen, requested, read and reported on failure. Table tests cover
 * the pure steps first: parsing the JSON, picking notes for a locale and building the request
 * address. Then fetch_latest_release runs against files in a temporary folder and, through the
 * ReleaseServer fixture, against an HTTPS test server reached with curl. Expected messages are
 * Chinese except where a test sets options.chinese to false.
 */
#include "ombrix/update/release.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::update::release_test {
namespace {

using ombrix::testing::TempFolder;

// The tables store kParseFailed.data() as a plain C string. That works because the view covers a
// whole literal, so a terminating zero follows it.
constexpr std::string_view kParseFailed =
    "解析更新 JSON 失败（预期格式: {\"version\": \"...\", \"url\": \"...\"}）";

TEST(ReleaseFeed, ParseTable) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: reads
    };
    // An array is read by position: version, url, sha256, notes. Unknown keys are skipped and null
    // counts as absent, but a repeated key, a wrong type or text after the closing brace fails the
    // parse. A blank version or empty url is well-formed JSON, so it gets the separate message
    // about missing fields.
    const Case cases[] = {
        {R"({"version":"1.0.0","url":"https://x/a.tar.gz"})", nullptr},
        {R"( {"version":"1.0.0","url":"u","sha256":null,"notes":null,"extra":[1,{}]} )", nullptr},
        {R"(["1.0.0","u"])", nullptr},
        {R"(["1.0.0","u","abc",{"en":"x"}])", nullptr},
        {R"({"version":"1.0.0"})", kParseFailed.data()},
        {R"({"version":1,"url":"u"})", kParseFailed.data()},
        {R"({"version":"1","url":"u","version":"2"})", kParseFailed.data()},
        {R"({"version":"1","url":"u","notes":3})", kParseFailed.data()},
        {R"({"version":"1","url":"u","notes":{"en":3}})", kParseFailed.data()},
        {R"({"version":"1","url":"u","notes":["x"]})", kParseFailed.data()},
        {R"({"version":"1","url":"u","sha256":5})", kParseFailed.data()},
        {R"({"version":"1","url":"u"} x)", kParseFailed.data()},
        {R"(["1"])", kParseFailed.data()},
        {R"({"version":"  ","url":"u"})", "更新清单缺少有效的 version 或 url 字段"},
        {R"({"version":"1","url":""})", "更新清单缺少有效的 version 或 url 字段"},
    };
    for (const auto& c : cases) {
        auto read = parse_release(c.json);
        if (!c.error) {
            // The streamed part runs only when the expectation fails, so error() is not called on
            // a successful read.
            EXPECT_TRUE(read.has_value()) << c.json << ": " << read.error().full_message();
        } else {
            // ASSERT leaves the whole test here, because the next line may call error() only on a
            // failed read.
            ASSERT_FALSE(read.has_value()) << c.json;
            EXPECT_EQ(read.error().message(), c.error) << c.json;
        }
    }
}

TEST(ReleaseFeed, FieldsKeptAsRead) {
    // Padding survives parsing, although ParseTable shows that a version of nothing but spaces is
    // refused.
    auto read = parse_release(R"({"version":" v1.2 ","url":" u ","sha256":" AB ","notes":"n"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, " v1.2 ");
    EXPECT_EQ(read->url, " u ");
    EXPECT_EQ(read->sha256, " AB ");
    ASSERT_TRUE(read->notes);
    // Notes given as one string answer for any locale, here one the feed never mentions.
    EXPECT_EQ(read->notes->resolve("fr"), "n");
}

TEST(ReleaseNotes, ResolveTable) {
    ReleaseNotes map{ReleaseNotes::ByLocale{{"en", " english "}, {"zh-CN", "中文"}}};
    struct Case {
        const char* locale;
        std::optional<std::string_view> text;
    };
    // A region falls back to its language, so "en-GB" finds "en" and "zh_TW" finds "zh-CN"; case
    // and the "_" separator do not matter. A language without an entry gets English, and an empty
    // locale gets Chinese. The expected English has no padding because resolve trims the text.
    const Case cases[] = {
        {"en-GB", "english"}, {"fr-FR", "english"}, {"", "中文"},
        {"ZH-cn", "中文"},    {"zh_TW", "中文"},    {"en", "english"},
    };
    for (const auto& c : cases) EXPECT_EQ(map.resolve(c.locale), c.text) << c.locale;

    // Text that is blank after trimming counts as missing, so the search moves on: to nothing
    // here, and to the German entry in the next map even though "en" was asked for.
    ReleaseNotes blank{ReleaseNotes::ByLocale{{"en", "  "}, {"de", ""}}};
    EXPECT_EQ(blank.resolve("en"), std::nullopt);
    ReleaseNotes other{ReleaseNotes::ByLocale{{"en", " "}, {"de", "deutsch"}}};
    EXPECT_EQ(other.resolve("en"), "deutsch");
    EXPECT_EQ(ReleaseNotes{ReleaseNotes::Plain{" \n"}}.resolve("en"), std::nullopt);
}

TEST(ReleaseFeed, CheckUrlTable) {
    auto platform = PlatformInfo::for_arch("x86_64");
    EXPECT_EQ(platform.asset_name, "Ombrix-linux-x86_64.tar.gz");
    // Ends at "locale=" so that each row can append the locale it expects.
    const std::string params = "asset=Ombrix-linux-x86_64.tar.gz&os=linux&arch=x86_64&locale=";
    struct Case {
        const char* feed;
        const char* locale;
        std::string expected;
    };
    // A path ending in .json is a static file and gets no parameters, even with a query behind it.
    // Other web addresses get them after "?", or after "&" when a query exists; "a?b.json" is
    // extended because its .json lies in the query. An upper-case scheme, a file address and a
    // leading dash pass through unchanged.
    const Case cases[] = {
        {" https://h/latest.json ", "en", "https://h/latest.json"},
        {"https://h/latest.json?x=1", "en", "https://h/latest.json?x=1"},
        {"https://h/api", "en-US", "https://h/api?" + params + "en-US"},
        {"http://h/api?k=v", "", "http://h/api?k=v&" + params + "zh-CN"},
        {"https://h/a?b.json", "en", "https://h/a?b.json&" + params + "en"},
        {"HTTPS://h/api", "en", "HTTPS://h/api"},
        {"file:///tmp/x", "en", "file:///tmp/x"},
        {"-K/x", "en", "-K/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_release_check_url(c.feed, c.locale, platform), c.expected) << c.feed;
    }
}

TEST(ReleaseFeed, FeedAddressChoice) {
    // The second argument wins over the configured address once trimmed. If it is blank or not
    // UTF-8, as the lone byte 0xff is, the configured one is used, and the default comes last.
    EXPECT_EQ(resolve_update_feed_url(" cfg ", std::string(" env ")), "env");
    EXPECT_EQ(resolve_update_feed_url(" cfg ", std::string("  ")), "cfg");
    EXPECT_EQ(resolve_update_feed_url("cfg", std::string("\xff")), "cfg");
    EXPECT_EQ(resolve_update_feed_url(" ", std::nullopt), DEFAULT_UPDATE_FEED_URL);
    EXPECT_TRUE(DEFAULT_UPDATE_FEED_URL.ends_with("/latest.json"));
}

TEST(ReleaseFeed, LocalFeedsAreReadAndMarkedLocal) {
    TempFolder tmp;
    auto path = tmp.write("latest.json", R"({"version":"0.2.0","url":"/x.tar.gz"})");
    for (std::string address : {path.string(), "file://" + path.string()}) {
        auto read = fetch_latest_release(address, "en");
        ASSERT_TRUE(read) << read.error().full_message();
        EXPECT_EQ(read->version, "0.2.0");
        EXPECT_EQ(read->source, FeedSource::Local);
    }
    auto missing = fetch_latest_release("file://" + (tmp.path() / "nope").string(), "en");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "读取本地更新清单失败: " + (tmp.path() / "nope").string());
}

// A curl stand-in that records that it ran.
std::filesystem::path fake_curl(const TempFolder& tmp) {
    // The marker is created beside the script through $0, so it lands in the temporary folder
    // whatever the working directory is.
    auto script =
        tmp.write("fake-curl", "#!/bin/sh\ntouch \"$(dirname \"$0\")/curl-ran\"\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

TEST(ReleaseFeed, AddressesThatAreNotWebNeverReachCurl) {
    TempFolder tmp;
    FeedOptions options;
    options.fetch.curl_program = fake_curl(tmp).string();
    for (const char* address : {"-K/x", "--config=/x", "ftp://h/latest.json", "HTTPS://h/x"}) {
        auto read = fetch_latest_release(address, "en", options);
        ASSERT_FALSE(read) << address;
        EXPECT_TRUE(read.error().message().starts_with("请求更新接口失败 ("))
            << read.error().message();
    }
    // The error text alone would not show whether curl had been started; the absent marker does.
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "curl-ran"));
}

// Gives each test its own server and options, so a test may change either without affecting the
// next.
class ReleaseServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = net::testing::HttpsServer::start();
        // Skipping in SetUp also keeps the test body from running, so no body meets a null server.
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        options.fetch.env = server->curl_env();
        // A fixed platform keeps the expected query and User-Agent the same on any build machine.
        options.platform = PlatformInfo::for_arch("x86_64");
    }
    std::unique_ptr<net::testing::HttpsServer> server;
    FeedOptions options;
};

TEST_F(ReleaseServer, FetchSendsPlatformLocaleAndAgent) {
    server->set_route("/api", {.body = R"({"version":"0.3.0","url":"https://h/a.tgz"})"});
    auto read = fetch_latest_release(server->url("/api"), "", options);
    ASSERT_TRUE(read) << read.error().full_message();
    EXPECT_EQ(read->source, FeedSource::Remote);
    auto requests = server->requests();
    // Must stop the test on a mismatch, because requests[0] is read below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target,
              "/api?asset=Ombrix-linux-x86_64.tar.gz&os=linux&arch=x86_64&locale=zh-CN");
    // HTTP header names ignore case, so the lookup does too. A missing header yields an empty
    // string, which fails the comparisons below.
    auto header = [&](std::string_view name) {
        for (const auto& [key, value] : requests[0].headers) {
            if (core::ascii_iequals(key, name)) return value;
        }
        return std::string();
    };
    EXPECT_EQ(header("Accept-Language"), "zh-CN");
    EXPECT_EQ(header("Accept"), "application/json");
    EXPECT_EQ(header("User-Agent"), "Ombrix/0.1.0 (linux; x86_64; zh-CN)");
}

TEST_F(ReleaseServer, FailuresNameTheAddress) {
    auto missing = fetch_latest_release(server->url("/missing.json"), "en", options);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("请求更新接口失败 (" +
                                                      server->url("/missing.json") + "): "))
        << missing.error().message();
    EXPECT_NE(missing.error().message().find("404"), std::string::npos);

    // 0xe9 opens a three-byte UTF-8 sequence that never continues, so the body is invalid.
    server->set_route("/bad.json", {.body = "caf\xe9"});
    auto latin = fetch_latest_release(server->url("/bad.json"), "en", options);
    ASSERT_FALSE(latin);
    EXPECT_EQ(latin.error().message(), "更新接口返回的不是有效 UTF-8 文本");

    // When curl cannot be started the message is a fixed sentence without the address, unlike a
    // request that ran and failed.
    FeedOptions no_curl = options;
    no_curl.fetch.curl_program = "/nonexistent/curl";
    auto start = fetch_latest_release(server->url("/x.json"), "en", no_curl);
    ASSERT_FALSE(start);
    EXPECT_EQ(start.error().message(), "无法调用系统 curl 检查更新");
}

// In English every failure's own words are English; the address stays.
TEST_F(ReleaseServer, EnglishFailuresAreEnglish) {
    options.chinese = false;
    server->set_route("/bad.json", {.body = "caf\xe9"});
    server->set_route("/broken.json", {.body = "{oops"});
    // Copied after chinese is cleared, so this variant reports in English too.
    FeedOptions no_curl = options;
    no_curl.fetch.curl_program = "/nonexistent/curl";
    struct Case {
        std::string address;
        const FeedOptions* with;
        std::string starts;
    };
    const Case cases[] = {
        {server->url("/missing.json"), &options,
         "The update request failed (" + server->url("/missing.json") + "): "},
        {server->url("/bad.json"), &options, "The update feed did not answer with UTF-8 text"},
        {server->url("/broken.json"), &options, "Could not read the release feed"},
        {server->url("/x.json"), &no_curl, "Could not run curl to check for updates"},
        {"file:///nonexistent/feed.json", &options, "Could not read the local release feed: "},
        {"ftp://example.org/latest.json", &options,
         "The update request failed (ftp://example.org/latest.json): only http:// and https://"},
    };
    for (const Case& c : cases) {
        auto read = fetch_latest_release(c.address, "en-US", *c.with);
        ASSERT_FALSE(read) << c.address;
        const std::string& message = read.error().message();
        EXPECT_TRUE(message.starts_with(c.starts)) << message;
        // Bytes 0xe4 to 0xe9 lead the UTF-8 forms of the common Chinese characters; 请, for
        // example, is E8 AF B7. The loop variable is unsigned because a signed char would make
        // these bytes negative and the range would never match.
        for (unsigned char b : message) EXPECT_FALSE(b >= 0xe4 && b <= 0xe9) << message;
    }
}

TEST_F(ReleaseServer, AStalledFeedIsGivenUpAfterTheTimeLimit) {
    options.max_time = std::chrono::seconds(1);
    auto stalled = fetch_latest_release(server->url("/stall"), "en", options);
    ASSERT_FALSE(stalled);
    // The "?" shows that the error names the address as requested, with the parameters added
    // because /stall does not end in .json.
    EXPECT_TRUE(
        stalled.error().message().starts_with("请求更新接口失败 (" + server->url("/stall") + "?"))
        << stalled.error().message();
}

}  // namespace
}  // namespace ombrix::update::release_test
