/*
 * Tests a whole update from release description to replaced install folder, against a local HTTPS
 * server and a temporary install tree. InstallTest serves archives built by the archive helpers,
 * runs download_and_install_release, and then inspects the files, the request count and the folder
 * around the install. SwapTest exercises just the exchange of two trees, with system calls
 * replaced to force failures. The last tests cover finding the install folder and starting the
 * installed program again. A recurring rule is that a failed update leaves the old tree in place
 * and nothing beside it.
 */
#include "ombrix/update/install.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <fstream>
#include <thread>

#include "archive_builder.hpp"
#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::update::install_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;
using testing::TestMember;
using Kind = TestMember::Kind;

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists one level, including names that start with a dot, so hidden work folders show up. Sorting
// is needed because directory_iterator gives no fixed order.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own server and a 0.1.0 install at apps/Ombrix. Work folders and retired
// trees appear in apps, next to the install, which is why tests list that folder.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = net::testing::HttpsServer::start();
        // A skip in SetUp keeps the test body from running, so test bodies can use server without
        // a null check.
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        apps = tmp.path() / "apps";
        root = apps / "Ombrix";
        tmp.write("apps/Ombrix/ombrix-install.json", R"({"version": "0.1.0"})");
        tmp.write("apps/Ombrix/bin/ombrix", "old program");
        ::chmod((root / "bin/ombrix").c_str(), 0755);
        tmp.write("apps/Ombrix/share/ombrix/readme.txt", "old data");
        options.install_root = root;
        options.download.fetch.env = server->curl_env();
    }

    // Serves an archive of `members` and returns a release for it.
    JsonRelease serve(const std::vector<TestMember>& members, std::string version = "0.2.0") {
        // Every call overwrites this same file and route, so the latest archive is the one served.
        // The file also stays on disk for the test that installs from a local address.
        fs::path archive = tmp.path() / "release.tar.gz";
        testing::write_tar_gz(archive, members);
        std::string bytes = file_bytes(archive);
        server->set_route("/Ombrix-linux.tar.gz", {.body = bytes});
        // The digest is taken from the very bytes being served, so it matches until a test
        // replaces it.
        return {.version = std::move(version),
                .url = server->url("/Ombrix-linux.tar.gz"),
                .sha256 = core::sha256_hex(bytes)};
    }

    size_t archive_requests() const { return server->request_count("/Ombrix-linux.tar.gz"); }

    // The install folder still holds the old program and nothing was left beside it.
    void expect_untouched() {
        EXPECT_EQ(file_bytes(root / "bin/ombrix"), "old program");
        EXPECT_EQ(file_bytes(root / "share/ombrix/readme.txt"), "old data");
        // An exact list catches leftover work folders and retired trees alike, as both would add a
        // name here.
        EXPECT_EQ(names_in(apps), std::vector<std::string>{"Ombrix"});
    }

    TempFolder tmp;
    std::unique_ptr<net::testing::HttpsServer> server;
    fs::path apps;
    fs::path root;
    InstallOptions options;
};

TEST_F(InstallTest, GoodChecksumInstallsAndKeepsOldTreeUntilNextStart) {
    auto release = serve(testing::release_tree("Ombrix-linux-x86_64", "0.2.0"));
    // The digest is made upper case and wrapped in spaces and a newline, to show that neither
    // letter case nor surrounding blanks cause a mismatch.
    std::string upper = *release.sha256;
    // toupper is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string padded = "  ";
    padded.append(upper).append("\n");
    release.sha256 = padded;
    auto done = download_and_install_release(release, options);
    ASSERT_TRUE(done) << done.error().full_message();
    EXPECT_EQ(*done, InstallOutcome::Installed);
    EXPECT_EQ(file_bytes(root / "bin/ombrix"), "new program");
    EXPECT_EQ(read_install_version(root), "0.2.0");
    auto names = names_in(apps);
    ASSERT_EQ(names.size(), 2u);
    // A leading dot sorts before 'O', so the retired tree comes first and Ombrix second.
    EXPECT_TRUE(names[0].starts_with(RETIRED_PREFIX)) << names[0];
    EXPECT_EQ(file_bytes(apps / names[0] / "bin/ombrix"), "old program");
    // The call gets the install folder but clears retired trees beside it, and returns how many it
    // removed.
    EXPECT_EQ(remove_retired_trees(root), 1u);
    EXPECT_EQ(names_in(apps), std::vector<std::string>{"Ombrix"});
}

TEST_F(InstallTest, SecondCheckForTheSameReleaseSendsNoRequest) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    ASSERT_TRUE(download_and_install_release(release, options));
    EXPECT_EQ(archive_requests(), 1u);
    // The running program is still 0.1.0; the installed 0.2.0 awaits a restart.
    auto again = download_and_install_release(release, options);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, InstallOutcome::NotNewer);
    // The count is still 1, so the second call reached its answer without fetching the archive
    // again.
    EXPECT_EQ(archive_requests(), 1u);
}

TEST_F(InstallTest, SameVersionSendsNoRequest) {
    // The address and digest are both valid here, leaving the equal version as the one reason to
    // stop.
    auto release = serve(testing::release_tree("Ombrix", "0.1.0"), "0.1.0");
    auto done = download_and_install_release(release, options);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, InstallOutcome::NotNewer);
    EXPECT_EQ(archive_requests(), 0u);
    expect_untouched();
}

TEST_F(InstallTest, MissingDigestFetchesNothing) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    // The digest is absent, blank, or far short of the 64 hex digits of a SHA-256. The release is
    // newer and its archive is available, so the digest alone must stop the download.
    for (std::optional<std::string> digest :
         {std::optional<std::string>(), std::optional<std::string>(" "),
          std::optional<std::string>("abc")}) {
        release.sha256 = digest;
        auto done = download_and_install_release(release, options);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message(), "更新清单缺少有效的 SHA-256 校验值，已拒绝下载");
    }
    EXPECT_EQ(archive_requests(), 0u);
    expect_untouched();
}

TEST_F(InstallTest, BadChecksumNamesBothDigestsAndChangesNothing) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    std::string actual = *release.sha256;
    // Sixty-four letters 'a' have the right form for a digest, so the archive is fetched and the
    // mismatch appears when its bytes are hashed.
    std::string expected(64, 'a');
    release.sha256 = expected;
    auto done = download_and_install_release(release, options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(),
              "安装包 SHA-256 校验不匹配（预期 " + expected + "，实际 " + actual + "）");
    // A wrong digest counts as invalid data, unlike the failed transfers below, which report a
    // network error.
    EXPECT_EQ(done.error().kind(), core::ErrorKind::Invalid);
    expect_untouched();
}

TEST_F(InstallTest, TruncatedDownloadChangesNothing) {
    // The name parameter makes the address end in .tar.gz, which the format check asks for. The
    // digest is well formed too, so the failure comes from the transfer itself.
    JsonRelease release{.version = "0.2.0",
                        .url = server->url("/truncated?name=.tar.gz"),
                        .sha256 = std::string(64, 'b')};
    auto done = download_and_install_release(release, options);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().message().starts_with("下载更新安装包失败: "))
        << done.error().message();
    EXPECT_EQ(done.error().kind(), core::ErrorKind::Network);
    expect_untouched();
}

TEST_F(InstallTest, DownloadFailuresSayTheirCause) {
    struct Case {
        const char* name;
        std::string path;
        size_t max_bytes;
        const char* message;
    };
    // The first two cases have a cap of 2 GiB, too high to matter, so the broken or stalled
    // transfer decides. The third offers 5000 bytes against a cap of 1000. Writing size_t{2} keeps
    // the shift out of int, where 2 << 30 would not fit.
    const Case cases[] = {
        {"cut short", "/truncated?name=.tar.gz", size_t{2} << 30,
         "下载更新安装包失败: 传输中断，数据不完整 (transfer cut short)"},
        {"stalled", "/stall?name=.tar.gz", size_t{2} << 30,
         "下载更新安装包失败: 1 s 内未完成，已超时 (timed out after 1 s)"},
        {"over the cap", "/large?bytes=5000&name=.tar.gz", 1000,
         "下载更新安装包失败: 超过 1000 字节上限 (over the 1000-byte size cap)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stalled case waits out this whole second, and the expected message repeats the
        // number.
        options.download.max_time = std::chrono::seconds(1);
        options.download.max_bytes = c.max_bytes;
        JsonRelease release{
            .version = "0.2.0", .url = server->url(c.path), .sha256 = std::string(64, 'b')};
        auto done = download_and_install_release(release, options);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message(), c.message);
        EXPECT_EQ(done.error().kind(), core::ErrorKind::Network);
        // Checking inside the loop ties a leftover folder to the case that made it.
        expect_untouched();
    }
}

TEST_F(InstallTest, UnsafeMembersAreRefusedAndNothingAppearsOutside) {
    // The link lies three folders deep, in Ombrix/share/ombrix, and its target goes up four, which
    // ends one level above the archive's top.
    const TestMember bad[] = {
        {.path = "../escaped", .content = "x"},
        {.path = "/tmp/ombrix-update-absolute", .content = "x"},
        {.path = "Ombrix/share/ombrix/out",
         .kind = Kind::Symlink,
         .content = "../../../../escaped"},
    };
    for (const auto& member : bad) {
        auto members = testing::release_tree("Ombrix", "0.2.0");
        members.push_back(member);
        // serve hashes the archive with the bad member inside, so the checksum passes and the
        // refusal must come from looking at the members.
        auto done = download_and_install_release(serve(members), options);
        ASSERT_FALSE(done) << member.path;
        EXPECT_TRUE(done.error().message().starts_with("更新包包含不安全的条目: ")) << member.path;
        expect_untouched();
        EXPECT_FALSE(fs::exists(tmp.path() / "escaped"));
        EXPECT_FALSE(fs::exists("/tmp/ombrix-update-absolute"));
    }
}

TEST_F(InstallTest, ArchiveBombIsRefusedAndLeavesNothing) {
    auto members = testing::release_tree("Ombrix", "0.2.0");
    // 8 MiB of zeros shrink to a few kilobytes, so the download is small and its digest is right;
    // the unpacked size is what gets refused.
    members.push_back({.path = "Ombrix/zeros", .content = std::string(8 << 20, '\0')});
    auto done = download_and_install_release(serve(members), options);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().message().starts_with("更新包解压后过大: ")) << done.error().message();
    expect_untouched();
}

TEST_F(InstallTest, WorkFoldersOfKilledUpdatesGoButALiveOneStays) {
    tmp.write("apps/.ombrix-update-killed/Ombrix-update.tar.gz", "partial");
    tmp.write("apps/.ombrix-update-live/Ombrix-update.tar.gz", "downloading");
    tmp.write("apps/.ombrix-old-unrelated/bin/ombrix", "older");
    // A running update holds its folder's lock.
    const int live = ::open((apps / ".ombrix-update-live").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(live, 0);
    // An flock lock belongs to the opened file description, not to the process. The cleanup opens
    // the folder anew, so it meets the lock even though this same process holds it.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    // One folder goes: the killed one, which nobody locks. The live one is held, and the retired
    // tree is not a work folder.
    EXPECT_EQ(remove_stale_work_folders(root), 1u);
    EXPECT_EQ(names_in(apps),
              (std::vector<std::string>{".ombrix-old-unrelated", ".ombrix-update-live", "Ombrix"}));
    ::close(live);

    // The next update starts by clearing what is left, also when it finds
    // nothing newer to fetch.
    tmp.write("apps/.ombrix-update-killed/x", "partial");
    // The retired tree is removed by hand because expect_untouched wants Ombrix alone in apps. The
    // formerly live folder lost its lock with the close above, so the update now has two work
    // folders to clear.
    fs::remove_all(apps / ".ombrix-old-unrelated");
    auto done = download_and_install_release(
        serve(testing::release_tree("Ombrix", "0.1.0"), "0.1.0"), options);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, InstallOutcome::NotNewer);
    expect_untouched();
}

TEST_F(InstallTest, RootFoundDownToThreeLevels) {
    // Levels count from the archive's top: a is one, b two and Ombrix three. The archive has no
    // members for a or a/b themselves, so unpacking has to create them.
    auto three =
        download_and_install_release(serve(testing::release_tree("a/b/Ombrix", "0.2.0")), options);
    ASSERT_TRUE(three) << three.error().full_message();
    EXPECT_EQ(file_bytes(root / "bin/ombrix"), "new program");
}

TEST_F(InstallTest, RootFourLevelsDownIsNotFound) {
    // One folder more puts Ombrix at level four. The tree is otherwise complete, so depth alone
    // makes the search fail.
    auto members = testing::release_tree("a/b/c/Ombrix", "0.2.0");
    auto done = download_and_install_release(serve(members), options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "在解压后的更新包中未找到 Ombrix 安装目录");
    expect_untouched();
}

TEST_F(InstallTest, RootWithoutExecutableIsNotTaken) {
    auto members = testing::release_tree("Ombrix", "0.2.0");
    // Index 3 in release_tree is bin/ombrix. Mode 0644 takes away its execute bits while the
    // marker and the rest stay valid, so the marker alone does not make a folder an install root.
    members[3].mode = 0644;
    auto done = download_and_install_release(serve(members), options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "在解压后的更新包中未找到 Ombrix 安装目录");
    expect_untouched();
}

TEST_F(InstallTest, OptionLikeAndLocalAddressesFromARemoteFeedNeverReachCurl) {
    auto script =
        tmp.write("bin/fake-curl", "#!/bin/sh\ntouch \"$(dirname \"$0\")/curl-ran\"\nexit 0\n");
    ::chmod(script.c_str(), 0755);
    options.download.fetch.curl_program = script.string();
    auto local_archive = tmp.write("local.tar.gz", "x");
    // All three addresses end in .tar.gz, so the format check would let them through. curl would
    // take the first for its -K option, and the local archive does exist, so a missing file cannot
    // explain the refusal.
    for (std::string url :
         {std::string("-K/x.tar.gz"), "file://" + local_archive.string(), local_archive.string()}) {
        JsonRelease release{.version = "0.2.0", .url = url, .sha256 = std::string(64, 'c')};
        auto done = download_and_install_release(release, options);
        ASSERT_FALSE(done) << url;
        EXPECT_EQ(done.error().message(), "更新安装包地址必须是 http:// 或 https://: " + url);
    }
    // A local feed may name a local archive, but still never an option.
    JsonRelease option{.version = "0.2.0",
                       .url = "-K/x.tar.gz",
                       .sha256 = std::string(64, 'c'),
                       .source = FeedSource::Local};
    EXPECT_FALSE(download_and_install_release(option, options));
    EXPECT_FALSE(fs::exists(tmp.path() / "bin/curl-ran"));
    expect_untouched();
}

TEST_F(InstallTest, LocalFeedMayNameALocalArchive) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    // serve already wrote this file, and its bytes are the ones hashed, so the digest still holds.
    // Only the address and the source differ from a normal remote release.
    release.url = "file://" + (tmp.path() / "release.tar.gz").string();
    release.source = FeedSource::Local;
    auto done = download_and_install_release(release, options);
    ASSERT_TRUE(done) << done.error().full_message();
    EXPECT_EQ(file_bytes(root / "bin/ombrix"), "new program");
}

TEST_F(InstallTest, OnlyTarGzAddresses) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    // The check looks at the end of the whole address, query included, so a .tar.gz path followed
    // by "?sig=1" is refused before any request.
    release.url += "?sig=1";
    auto done = download_and_install_release(release, options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "仅支持 .tar.gz 或 .tgz 格式的更新包");
    EXPECT_EQ(archive_requests(), 0u);
}

TEST_F(InstallTest, FullDiskKeepsOldTreeAndLeavesNoWorkFolder) {
    // Small archive, large content: the download fits, the extraction does not.
    auto members = testing::release_tree("Ombrix", "0.2.0", std::string(8 << 20, '\0'));
    auto release = serve(members);
    // The file size limit set below would stay with the process, so the update runs in a child and
    // the parent does the checking.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of killing the child.
    // The child leaves through _exit, which skips destructors and exit handlers, so it does not
    // delete the temporary folder that the parent still needs.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are 1 MiB. The limit applies to the size of a single
        // file, not to the sum of all files written.
        struct rlimit limit {
            1 << 20, 1 << 20
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto done = download_and_install_release(release, options);
        ::_exit(done ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal fails here; the exit code 3 below then means that the update
    // returned an error by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    expect_untouched();
}

TEST_F(InstallTest, ReadOnlyParentChangesNothing) {
    // Root may write to a folder whatever its mode, so removing the write bits would not provoke
    // the failure.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    ::chmod(apps.c_str(), 0555);
    auto done = download_and_install_release(release, options);
    ::chmod(apps.c_str(), 0755);
    // The mode is restored before this first assertion, because a failed ASSERT returns at once
    // and would leave a folder whose entries cannot be removed.
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().message().starts_with("无法创建更新工作目录: "))
        << done.error().message();
    // No request was sent, so the work folder is created before the download begins.
    EXPECT_EQ(archive_requests(), 0u);
    expect_untouched();
}

TEST_F(InstallTest, FailedSwapRollsBackAndRemovesWorkFolder) {
    auto release = serve(testing::release_tree("Ombrix", "0.2.0"));
    auto system = SwapOps::system();
    int renames = 0;
    // EINVAL from the exchange leads to the fallback with two renames. The lambda refers to
    // renames and system in this test body, so these operations must not be called after it ends.
    options.swap = {
        .exchange = [](const fs::path&, const fs::path&) { return EINVAL; },
        .rename =
            [&](const fs::path& from, const fs::path& to) {
                // The first rename moves the old tree aside, the second should bring in the new
                // one and fails with EIO without touching the disk, and the third puts the old
                // tree back. That makes the count of 3 checked below.
                return ++renames == 2 ? EIO : system.rename(from, to);
            },
    };
    auto done = download_and_install_release(release, options);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(),
              "替换安装目录失败（请检查对 " + root.string() + " 是否有写入权限）");
    EXPECT_EQ(renames, 3);
    expect_untouched();
}

// Sets up an old tree and a new one in a single temporary folder. The three paths match the
// arguments of swap_install_folder in order: the tree in use, its replacement, and the place where
// the old tree goes.
class SwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.write("Ombrix/bin/ombrix", "old");
        tmp.write("work/new/bin/ombrix", "new");
    }
    fs::path root() const { return tmp.path() / "Ombrix"; }
    fs::path fresh() const { return tmp.path() / "work/new"; }
    fs::path retired() const { return tmp.path() / ".ombrix-old-1"; }
    TempFolder tmp;
};

TEST_F(SwapTest, ExchangeOrFallbackPutsNewTreeInPlace) {
    struct Case {
        const char* name;
        int exchange_error;  // 0: use the real exchange
    };
    for (Case c : {Case{"exchange", 0}, Case{"EINVAL", EINVAL}, Case{"ENOSYS", ENOSYS}}) {
        // A successful swap uses up both trees, so each case builds its own pair instead of using
        // the fixture's.
        TempFolder local;
        local.write("Ombrix/bin/ombrix", "old");
        local.write("work/new/bin/ombrix", "new");
        auto ops = SwapOps::system();
        if (c.exchange_error) {
            // The error code is copied into the lambda, which therefore does not depend on the
            // loop variable.
            ops.exchange = [e = c.exchange_error](const fs::path&, const fs::path&) { return e; };
        }
        auto done = swap_install_folder(local.path() / "Ombrix", local.path() / "work/new",
                                        local.path() / ".ombrix-old-1", ops);
        ASSERT_TRUE(done) << c.name << ": " << done.error().full_message();
        EXPECT_EQ(local.read("Ombrix/bin/ombrix"), "new") << c.name;
        // Whether the trees were exchanged or renamed, the old one must end up under the retired
        // name and not in the work folder.
        EXPECT_EQ(local.read(".ombrix-old-1/bin/ombrix"), "old") << c.name;
    }
}

TEST_F(SwapTest, SecondRenameFailureRollsBack) {
    auto ops = SwapOps::system();
    ops.exchange = [](const fs::path&, const fs::path&) { return EINVAL; };
    auto real = ops.rename;
    ops.rename = [real, this](const fs::path& from, const fs::path& to) {
        // The source path picks out the rename that brings in the new tree. Moving the old tree
        // away and moving it back start from other paths, so they go to the real function.
        return from == fresh() ? EXDEV : real(from, to);
    };
    auto done = swap_install_folder(root(), fresh(), retired(), ops);
    ASSERT_FALSE(done);
    EXPECT_EQ(tmp.read("Ombrix/bin/ombrix"), "old");
    EXPECT_FALSE(fs::exists(retired()));
    // The new tree is still whole in the work folder; removing that folder is left to the caller.
    EXPECT_EQ(tmp.read("work/new/bin/ombrix"), "new");
}

TEST_F(SwapTest, OtherExchangeFailureTouchesNothing) {
    auto ops = SwapOps::system();
    // EINVAL and ENOSYS lead to the rename fallback, but EACCES does not, so the swap must end
    // here.
    ops.exchange = [](const fs::path&, const fs::path&) { return EACCES; };
    int renames = 0;
    // The comma expression counts the call and returns 0 for success, so a fallback started by
    // mistake would show in the count.
    ops.rename = [&](const fs::path&, const fs::path&) { return ++renames, 0; };
    ASSERT_FALSE(swap_install_folder(root(), fresh(), retired(), ops));
    EXPECT_EQ(renames, 0);
    EXPECT_EQ(tmp.read("Ombrix/bin/ombrix"), "old");
}

TEST(LocateInstallFolder, EnvironmentThenExecutableAncestors) {
    TempFolder tmp;
    tmp.write("inst/ombrix-install.json", "{}");
    tmp.write("inst/bin/ombrix", "");
    tmp.write("other/bin/ombrix", "");
    fs::path exe = tmp.path() / "inst/bin/ombrix";
    // The search climbs from inst/bin/ombrix through bin to inst, where the marker file lies. An
    // empty JSON object is enough for a marker here.
    EXPECT_EQ(locate_install_folder({.executable = exe}), tmp.path() / "inst");
    std::string padded = " ";
    padded.append((tmp.path() / "inst").string()).append(" ");
    // The executable lies in a tree without a marker, so the answer can come only from the
    // environment value, and only once the blanks around it are removed.
    EXPECT_EQ(locate_install_folder(
                  {.bundle_path_env = padded, .executable = tmp.path() / "other/bin/ombrix"}),
              tmp.path() / "inst");
    // A path without the marker is ignored.
    EXPECT_EQ(locate_install_folder(
                  {.bundle_path_env = (tmp.path() / "other").string(), .executable = exe}),
              tmp.path() / "inst");
    auto none = locate_install_folder({.executable = tmp.path() / "other/bin/ombrix"});
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().message().starts_with("当前并非从 Ombrix 安装目录运行 ("));
    auto unknown = locate_install_folder({});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "无法获取当前可执行文件路径");
    // In English the reasons carry no Chinese.
    for (const LocateInputs& inputs :
         {LocateInputs{.executable = tmp.path() / "other/bin/ombrix", .chinese = false},
          LocateInputs{.chinese = false}}) {
        auto english = locate_install_folder(inputs);
        ASSERT_FALSE(english);
        for (unsigned char c : english.error().message()) {
            // In UTF-8, lead bytes 0xe4 to 0xe9 start the characters U+4000 to U+9FFF, which
            // include the common Chinese ones. Continuation bytes stop at 0xbf, so they cannot be
            // mistaken for these. The loop uses unsigned char because a plain char may be
            // negative.
            EXPECT_FALSE(c >= 0xe4 && c <= 0xe9) << english.error().message();
        }
    }
    auto named =
        locate_install_folder({.executable = tmp.path() / "other/bin/ombrix", .chinese = false});
    EXPECT_TRUE(
        named.error().message().starts_with("This Ombrix does not run from an install folder ("));
}

TEST(Relaunch, StartsInstalledProgramInItsOwnSession) {
    TempFolder tmp;
    tmp.write("inst/ombrix-install.json", "{}");
    // The script appends its session id, field 6 of /proc/<pid>/stat, and its process id to the
    // arguments it received. It writes to ran.tmp and renames that file, so whoever waits for
    // "ran" never sees it half written.
    auto program =
        tmp.write("inst/bin/ombrix",
                  "#!/bin/sh\nset -- \"$@\" \"$(awk '{print $6}' /proc/$$/stat)\" \"$$\"\n"
                  "echo \"$@\" > \"$(dirname \"$0\")/ran.tmp\"\n"
                  "mv \"$(dirname \"$0\")/ran.tmp\" \"$(dirname \"$0\")/ran\"\n");
    ::chmod(program.c_str(), 0755);
    auto started = spawn_relaunch_process(
        {.locate = {.executable = tmp.path() / "elsewhere/ombrix"}, .args = {"--vault", "a b"}});
    // Outside any install folder the executable itself is started; it does
    // not exist here.
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().message().starts_with("无法重启可执行文件: "));
    // The environment value now points to a folder with a marker, so the program started is
    // bin/ombrix inside it.
    auto relaunched =
        spawn_relaunch_process({.locate = {.bundle_path_env = (tmp.path() / "inst").string()},
                                .args = {"--vault", "a b"}});
    ASSERT_TRUE(relaunched) << relaunched.error().full_message();
    fs::path ran = tmp.path() / "inst/bin/ran";
    // The program runs on its own after the call returns, so the test polls: 500 rounds of 10 ms,
    // about 5 seconds at most. If the file never appears, the checks below fail.
    for (int i = 0; i < 500 && !fs::exists(ran); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string line = tmp.read("inst/bin/ran");
    // "--vault a b <session> <pid>": the child leads its own session.
    std::istringstream words(line);
    std::string vault, a, b, session, pid;
    words >> vault >> a >> b >> session >> pid;
    EXPECT_EQ(vault + " " + a + " " + b, "--vault a b");
    // A process that leads its session has a session id equal to its process id; a child left in
    // the test's session would show a different number.
    EXPECT_EQ(session, pid);
}

}  // namespace
}  // namespace ombrix::update::install_test
