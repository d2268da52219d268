/*
 * Checks fetching a marketplace feed from a local path or an HTTPS server, the cache it leaves in
 * the plugin folder, and the export of the built-in catalogue. A feed that reads well is cached
 * with its exact bytes; a bad one returns an error and leaves the cache as it was. The network
 * tests share a fixture that starts a server for each test and hands its curl environment to the
 * fetch.
 */
#include "ombrix/marketplace/feed.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::feed_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// The spacing and the ignored member would be lost if the feed were parsed and written out again,
// so equal bytes show that the received text itself was cached.
const std::string kFeed =
    "{\n  \"version\": \"2\",\n  \"ignored\": [1, 2],\n  \"plugins\": [\n"
    "    {\"id\": \"x\", \"name\": \"X\", \"kind\": \"k\", \"description\": \"d\", "
    "\"command_or_script\": \"x.js\", \"download_url\": \"https://h/x.js\"}\n  ]\n}\n";

std::string cache_text(const fs::path& plugins) {
    std::ifstream in(marketplace_cache_path(plugins), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MarketplaceFeed, LocalFeedIsCachedByteForByte) {
    TempFolder tmp;
    auto feed = tmp.write("feed.json", kFeed);
    // Nothing has created this folder yet; the fetch has to do so before it can cache.
    fs::path plugins = tmp.path() / "vault/.plugins";
    for (std::string url : {feed.string(), "file://" + feed.string()}) {
        auto read = fetch_remote_marketplace_manifest(url, plugins);
        ASSERT_TRUE(read) << read.error().message();
        EXPECT_EQ(read->version, "2");
        EXPECT_EQ(cache_text(plugins), kFeed);
    }
    EXPECT_EQ(load_cached_marketplace_manifest(plugins)->plugins.at(0).id, "x");
}

TEST(MarketplaceFeed, BadFeedsKeepTheCache) {
    TempFolder tmp;
    fs::path plugins = tmp.path() / ".plugins";
    tmp.write(".plugins/.cache/marketplace_cache.json", kFeed);
    struct Case {
        std::string text;
        std::string error_start;
    };
    // A byte order mark before valid JSON is a parse error. A file that is not UTF-8 fails one
    // step earlier, so its message speaks of reading instead.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + kFeed, "解析 marketplace.json 失败: "},
        {R"({"plugins": []})", "解析 marketplace.json 失败: missing field `version`"},
        {"<html>oops</html>", "解析 marketplace.json 失败: "},
        {"\xff", "读取本地 marketplace 清单失败: "},
    };
    for (const auto& c : cases) {
        auto feed = tmp.write("bad.json", c.text);
        auto read = fetch_remote_marketplace_manifest(feed.string(), plugins);
        ASSERT_FALSE(read) << c.text;
        EXPECT_TRUE(read.error().message().starts_with(c.error_start)) << read.error().message();
        EXPECT_EQ(cache_text(plugins), kFeed);
    }
}

// The address is not trimmed before its kind is decided: with a leading blank it no longer counts
// as a path and meets the rule for network addresses.
TEST(MarketplaceFeed, LeadingBlankLocalPathIsNotALocalFeed) {
    TempFolder tmp;
    auto feed = tmp.write("feed.json", kFeed);
    std::string padded = " ";
    padded.append(feed.string());
    auto read = fetch_remote_marketplace_manifest(padded, tmp.path() / ".plugins");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "仅支持 http:// 或 https:// 协议");
}

class FeedServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = net::testing::HttpsServer::start();
        // GTEST_SKIP returns from SetUp and also keeps the test body from running, so no test uses
        // a null server.
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        options.fetch.env = server->curl_env();
    }
    std::unique_ptr<net::testing::HttpsServer> server;
    FeedFetchOptions options;
    TempFolder tmp;
};

TEST_F(FeedServer, FetchedFeedIsCachedByteForByte) {
    server->set_route("/marketplace.json", {.body = kFeed});
    fs::path plugins = tmp.path() / ".plugins";
    auto read =
        fetch_remote_marketplace_manifest(server->url("/marketplace.json"), plugins, options);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(cache_text(plugins), kFeed);

    // The same route now answers with a page that is no feed: the transfer succeeds, the parse
    // fails, and the cached copy must survive.
    server->set_route("/marketplace.json", {.body = "<html></html>"});
    EXPECT_FALSE(
        fetch_remote_marketplace_manifest(server->url("/marketplace.json"), plugins, options));
    EXPECT_EQ(cache_text(plugins), kFeed);

    auto missing = fetch_remote_marketplace_manifest(server->url("/missing"), plugins, options);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("HTTP 请求失败: "))
        << missing.error().message();
}

// One such address refuses the whole feed, not just its entry, and nothing is cached. "-K/x" is
// shaped like a curl option rather than an address.
TEST_F(FeedServer, NetworkFeedMayNotPointAtLocalFiles) {
    for (const char* url : {"file:///etc/passwd", "/etc/passwd", "-K/x"}) {
        std::string feed =
            R"({"version":"1","plugins":[{"id":"x","name":"n","kind":"k","description":"d","command_or_script":"x.js","download_url":")" +
            std::string(url) + R"("}]})";
        server->set_route("/marketplace.json", {.body = feed});
        auto read = fetch_remote_marketplace_manifest(server->url("/marketplace.json"),
                                                      tmp.path() / ".plugins", options);
        ASSERT_FALSE(read) << url;
        EXPECT_TRUE(read.error().message().starts_with("解析 marketplace.json 失败: ")) << url;
        EXPECT_FALSE(fs::exists(marketplace_cache_path(tmp.path() / ".plugins")));
    }
}

TEST(MarketplaceExport, MatchesGolden) {
    std::ifstream in(fs::path(OMBRIX_SOURCE_DIR) / "marketplace/tests/golden/export.json",
                     std::ios::binary);
    std::string golden(std::istreambuf_iterator<char>(in), {});
    // The export ends without a newline while the golden file has one.
    EXPECT_EQ(export_builtin_marketplace_manifest_json() + "\n", golden);
}

TEST(MarketplaceExport, LayoutAndRoundTrip) {
    std::string text = export_builtin_marketplace_manifest_json();
    EXPECT_TRUE(text.starts_with(
        "{\n  \"version\": \"0.1.0\",\n  \"updated_at\": \"2026-11-15T00:00:00Z\",\n  \"plugins\": "
        "[\n    {\n      \"id\": \"devin\","));
    EXPECT_TRUE(text.ends_with("]\n}"));
    auto back = read_marketplace_manifest(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, export_builtin_marketplace_manifest());
    // Optional fields without a value are left out rather than written as null, so counting the
    // key counts the entries that have an address: one. No built-in entry carries a digest.
    size_t urls = 0;
    for (size_t at = 0; (at = text.find("\"download_url\"", at)) != std::string::npos; ++at) ++urls;
    EXPECT_EQ(urls, 1u);
    EXPECT_EQ(text.find("\"sha256\""), std::string::npos);
}

}  // namespace
}  // namespace ombrix::marketplace::feed_test
