/*
 * Tests the fetch functions end to end, with real curl runs against a local HTTPS server and with
 * local files. The FetchTest cases share one server, so its request log carries over from one test
 * to the next, and options() hands curl the server's certificate through the environment. The
 * FetchAddressTest cases need no server, as they cover addresses that are refused or read from
 * disk. Failures are checked by their text, and in several tests also by their code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "ombrix/net/fetch.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace fetch_test {

using namespace ombrix;
using net::FetchErrc;
using net::FetchOptions;

namespace {

// One server for the whole program: a certificate and a thread per test
// would only add time.
class FetchTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, so server_ stays null and SetUp reports it for
    // each test. release() passes ownership to the raw static pointer, which TearDownTestSuite
    // deletes.
    static void SetUpTestSuite() {
        auto started = net::testing::HttpsServer::start();
        ASSERT_TRUE(started.has_value()) << started.error().full_message();
        server_ = started->release();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override { ASSERT_NE(server_, nullptr) << "the test server did not start"; }

    // Returns a fresh object each time, so a test can change its options without affecting the
    // others.
    FetchOptions options() const { return {.env = server_->curl_env()}; }

    static net::testing::HttpsServer* server_;
};

net::testing::HttpsServer* FetchTest::server_ = nullptr;

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.starts_with(prefix);
}

}  // namespace

// Both functions trim the address, so blanks, a tab or a line break around it do not count as
// forbidden characters inside it.
TEST_F(FetchTest, FetchesBytesAndTextWithBlanksAround) {
    auto bytes = net::fetch_url_bytes("  " + server_->url("/ok") + "\n", options());
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    EXPECT_EQ(*bytes, "hello from ombrix\n");
    auto text = net::fetch_url_text("\t" + server_->url("/ok") + " ", options());
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, "hello from ombrix\n");
}

// The server answers 302 with the relative location "/ok", so the expected body can only come from
// the second request.
TEST_F(FetchTest, FollowsRedirects) {
    auto text = net::fetch_url_text(server_->url("/redirect"), options());
    ASSERT_TRUE(text.has_value()) << text.error().message();
    EXPECT_EQ(*text, "hello from ombrix\n");
}

// 22 is curl's exit code for an HTTP status of 400 or above when it is told to fail on one. Only
// the start of the message is compared, because the rest is curl's own wording.
TEST_F(FetchTest, HttpErrorsCarryCurlsErrorLine) {
    auto missing = net::fetch_url_text(server_->url("/missing"), options());
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(starts_with(missing.error().message(), "HTTP 请求失败: curl: (22)"))
        << missing.error().message();
    EXPECT_EQ(missing.error().code(), FetchErrc::Http);
}

// 1 is curl's code for a protocol that is unsupported or not allowed. The redirect points at a
// file that exists on common systems, so following it would give a body instead of an error.
TEST_F(FetchTest, RedirectToAFileAddressIsRefusedByCurl) {
    auto result = net::fetch_url_bytes(server_->url("/redirect-file"), options());
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(starts_with(result.error().message(), "HTTP 请求失败: curl: (1)"))
        << result.error().message();
}

// The server never answers this path, so only max_time can end the request; 28 is curl's timeout
// code.
TEST_F(FetchTest, StallEndsAtTheTimeLimit) {
    FetchOptions opts = options();
    opts.max_time = std::chrono::seconds(1);
    auto result = net::fetch_url_bytes(server_->url("/stall"), opts);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(starts_with(result.error().message(), "HTTP 请求失败: curl: (28)"))
        << result.error().message();
}

// 18 is curl's code for a partial transfer: 1000 bytes were announced and 100 arrived. The short
// body must not be returned as a success.
TEST_F(FetchTest, TruncatedBodyFails) {
    auto result = net::fetch_url_bytes(server_->url("/truncated"), options());
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(starts_with(result.error().message(), "HTTP 请求失败: curl: (18)"))
        << result.error().message();
}

// 5,000,000 bytes against a cap of 100,000 must fail with TooLarge, not with a cut body. A body of
// exactly 100,000 bytes passes, so the cap itself is an allowed size.
TEST_F(FetchTest, BodyOverTheCapKillsCurl) {
    FetchOptions opts = options();
    opts.max_body_bytes = 100'000;
    auto result = net::fetch_url_bytes(server_->url("/large?bytes=5000000"), opts);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code(), FetchErrc::TooLarge);
    EXPECT_TRUE(starts_with(result.error().message(), "HTTP 请求失败: "))
        << result.error().message();
    // Exactly at the cap is fine.
    auto exact = net::fetch_url_bytes(server_->url("/large?bytes=100000"), opts);
    ASSERT_TRUE(exact.has_value()) << exact.error().message();
    EXPECT_EQ(exact->size(), 100'000u);
}

TEST_F(FetchTest, TheUsersCurlConfigurationIsNotRead) {
    ombrix::testing::TempFolder home;
    // A curlrc that would send every fetch to a dead proxy, or write the
    // body to a file instead of handing it back.
    const std::string rc =
        "proxy = \"http://127.0.0.1:9\"\noutput = \"" + (home.path() / "stolen").string() + "\"\n";
    // The same settings go to two places where curl may look, and the three variables below point
    // its search at this folder. They are appended to options(), so the certificate setting stays
    // in place.
    home.write(".curlrc", rc);
    home.write(".config/curlrc", rc);
    FetchOptions opts = options();
    opts.env.emplace_back("HOME", home.path().string());
    opts.env.emplace_back("CURL_HOME", home.path().string());
    opts.env.emplace_back("XDG_CONFIG_HOME", (home.path() / ".config").string());
    auto bytes = net::fetch_url_bytes(server_->url("/ok"), opts);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    EXPECT_EQ(*bytes, "hello from ombrix\n");
    // The body above shows that the proxy line had no effect, and the absent file shows the same
    // for the output line.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "stolen"));
}

// In "caf\xe9\n" the bytes c, a and f take indexes 0 to 2. 0xE9 at index 3 opens a three-byte
// sequence, but the line feed after it cannot continue one, so the bad part is 1 byte long. Plain
// bytes skip this check and come back unchanged.
TEST_F(FetchTest, TextMustBeUtf8ButBytesNeedNot) {
    auto text = net::fetch_url_text(server_->url("/latin1"), options());
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().message(),
              "响应不是有效 UTF-8: invalid utf-8 sequence of 1 bytes from index 3");
    EXPECT_EQ(text.error().code(), FetchErrc::NotUtf8);
    auto bytes = net::fetch_url_bytes(server_->url("/latin1"), options());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, "caf\xe9\n");
}

TEST_F(FetchTest, StreamsToASinkAndStopsWhenItRefuses) {
    std::string received;
    size_t chunks = 0;
    auto total = net::fetch_to_sink(
        server_->url("/large"),
        [&](std::string_view chunk) -> core::VoidResult {
            received.append(chunk);
            ++chunks;
            return {};
        },
        options());
    ASSERT_TRUE(total.has_value()) << total.error().message();
    // "/large" without a size is 1 MiB, and the returned total must equal what the sink received.
    EXPECT_EQ(*total, 1u << 20);
    EXPECT_EQ(received.size(), 1u << 20);
    // More than one call shows that the body is passed on in pieces and not collected first.
    EXPECT_GT(chunks, 1u);

    // The sink's own error must come back as it is, without the usual prefix.
    auto refused = net::fetch_to_sink(
        server_->url("/large?bytes=8000000"),
        [](std::string_view) -> core::VoidResult { return core::fail("disk full"); }, options());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "disk full");

    // fetch_url_bytes would take this as a local path, but streaming accepts web addresses only.
    auto local = net::fetch_to_sink(
        "/etc/hostname", [](std::string_view) -> core::VoidResult { return {}; }, options());
    ASSERT_FALSE(local.has_value());
    EXPECT_EQ(local.error().message(), "仅支持 http:// 或 https:// 协议");
}

// No program has this name, so the start itself fails and the error carries the system's text. The
// code is Start, which sets it apart from a request that ran and failed.
TEST_F(FetchTest, CurlThatCannotStart) {
    FetchOptions opts = options();
    opts.curl_program = "ombrix-no-such-curl";
    auto result = net::fetch_url_bytes(server_->url("/ok"), opts);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "网络请求执行失败: No such file or directory");
    EXPECT_EQ(result.error().code(), FetchErrc::Start);
}

TEST_F(FetchTest, SendsOptionsAsArgumentsNotThroughTheAddress) {
    FetchOptions opts = options();
    opts.user_agent = "Ombrix/0.1.0";
    opts.headers = {"Accept: application/json"};
    opts.connect_timeout = std::chrono::seconds(8);
    // The server is shared and other tests also ask for "/ok", so the test compares with the count
    // before its own request.
    size_t before = server_->request_count("/ok");
    ASSERT_TRUE(net::fetch_url_bytes(server_->url("/ok?x=1"), opts).has_value());
    EXPECT_EQ(server_->request_count("/ok"), before + 1);
    // The tests in one program run one after another, so the newest record belongs to the request
    // just made.
    auto last = server_->requests().back();
    EXPECT_EQ(last.target, "/ok?x=1");
    // Compares names with exact case and gives an empty string for a missing header, which then
    // fails the comparison below.
    auto header = [&](std::string_view name) {
        for (const auto& [k, v] : last.headers) {
            if (k == name) return v;
        }
        return std::string();
    };
    EXPECT_EQ(header("User-Agent"), "Ombrix/0.1.0");
    EXPECT_EQ(header("Accept"), "application/json");
}

// Addresses that must never reach curl, or must be read as local files.
TEST(FetchAddressTest, AddressTable) {
    ombrix::testing::TempFolder tmp;
    auto file = tmp.write("feed.json", "{\"ok\":true}");
    std::filesystem::create_directories(tmp.path() / "folder");
    auto fifo = tmp.path() / "pipe";
    // Nobody writes to this FIFO, so a blocking open would hang the test instead of giving "Not a
    // regular file".
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A curl that would fail loudly if it were ever started.
    FetchOptions opts{.curl_program = "ombrix-curl-must-not-run"};

    struct Case {
        std::string url;
        bool text;             // fetch_url_text, else fetch_url_bytes
        std::string expected;  // the body, or the error text
        bool ok;
    } cases[] = {
        {"", false, "仅支持 http:// 或 https:// 协议", false},
        {"   ", true, "仅支持 http:// 或 https:// 协议", false},
        {"-K/x", false, "仅支持 http:// 或 https:// 协议", false},
        {"-K/x", true, "仅支持 http:// 或 https:// 协议", false},
        {"ftp://example.com/x", false, "仅支持 http:// 或 https:// 协议", false},
        {"HTTPS://example.com/x", true, "仅支持 http:// 或 https:// 协议", false},
        // Capitals are no web address: read as a path, which does not exist.
        {"HTTPS://example.com/x", false, "仅支持 http:// 或 https:// 协议", false},
        {"file://", false, "读取本地文件失败: No such file or directory", false},
        {"file://" + file.string(), false, "{\"ok\":true}", true},
        {"file://" + file.string(), true, "仅支持 http:// 或 https:// 协议", false},
        {" " + file.string() + " ", false, "{\"ok\":true}", true},
        {(tmp.path() / "folder").string(), false, "读取本地文件失败: Is a directory", false},
        {"file://" + fifo.string(), false, "读取本地文件失败: Not a regular file", false},
        {fifo.string(), false, "读取本地文件失败: Not a regular file", false},
        {"http://exa mple.com/", false, "网址包含空白或控制字符", false},
        {"https://example.com/\r\nX-Evil: 1", true, "网址包含空白或控制字符", false},
        {"https://example.com/\x7f", false, "网址包含空白或控制字符", false},
    };
    for (const auto& c : cases) {
        auto result = c.text ? net::fetch_url_text(c.url, opts) : net::fetch_url_bytes(c.url, opts);
        // Must stop the test on a mismatch, because the next line reads the value or the error
        // according to c.ok.
        ASSERT_EQ(result.has_value(), c.ok) << c.url;
        EXPECT_EQ(c.ok ? *result : result.error().message(), c.expected) << c.url;
    }
}

// The 2048-byte file is refused by its size, before any of it is read, as the cap is 1024. The
// same option limits both web bodies and local files.
TEST(FetchAddressTest, LocalFilesOverTheCapAreRefused) {
    ombrix::testing::TempFolder tmp;
    auto file = tmp.write("big.bin", std::string(2048, 'b'));
    auto result = net::fetch_url_bytes(file.string(), {.max_body_bytes = 1024});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "读取本地文件失败: File too large");
}
}  // namespace fetch_test
