// The benchmarks' vault argument: a Google Benchmark flag given first is
// never taken for a folder (a benchmark once created a folder named after
// the flag and measured an empty board), a benchmark's scratch folder goes
// away with everything written into it, and what a benchmark writes into
// its mirror of a vault never reaches the vault.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"

namespace bench_arguments_test {

namespace fs = std::filesystem;
using namespace ombrix::bench;

namespace {

// Checks the helpers that the benchmarks use before measuring anything: splitting a folder from
// the flags on the command line, making a temporary folder, and mirroring a vault into it. The
// argument cases run from a table, with a fresh argument list wherever a helper may change it. The
// two folder tests keep the path outside an inner scope, so that they can look at the disk after
// the scratch folder's destructor has run.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Mutable argv strings for one call.
struct Argv {
    // The pointers lead into `strings`, which must therefore stay unchanged once they are
    // collected. A null pointer closes the list as in a real argv, and `argc` leaves it out.
    explicit Argv(std::vector<std::string> args) : strings(std::move(args)) {
        for (auto& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
        argc = static_cast<int>(strings.size());
        argv = pointers.data();
    }
    // Reads the current `argc` and `argv`, not `strings`, so it shows what a helper left after
    // lowering the count or moving the pointer.
    std::vector<std::string> rest() const { return {argv, argv + argc}; }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    int argc = 0;
    char** argv = nullptr;
};

}  // namespace

TEST(BenchArgumentsTest, AFlagFirstIsNeverAFolder) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> folder;
        std::vector<std::string> left_for_benchmark;
    } cases[] = {
        {{"bench"}, std::nullopt, {"bench"}},
        {{"bench", "vault"}, "vault", {"bench"}},
        {{"bench", "/tmp/vault", "--benchmark_filter=x"},
         "/tmp/vault",
         {"bench", "--benchmark_filter=x"}},
        {{"bench", "--benchmark_filter=frame"},
         std::nullopt,
         {"bench", "--benchmark_filter=frame"}},
        {{"bench", "--benchmark_list_tests", "vault"},
         std::nullopt,
         {"bench", "--benchmark_list_tests", "vault"}},
        {{"bench", "-v"}, std::nullopt, {"bench", "-v"}},
        {{"bench", ""}, std::nullopt, {"bench", ""}},
    };
    // Each row gives the arguments, the folder expected from them and what must remain for Google
    // Benchmark. In the row with `--benchmark_list_tests` before `vault`, no folder is found and
    // all three arguments stay, because only the first place after the program name counts.
    for (const Case& c : cases) {
        std::string what = testing::PrintToString(c.args);
        Argv given(c.args);
        EXPECT_EQ(has_folder_argument(given.argc, given.argv), c.folder.has_value()) << what;
        EXPECT_EQ(vault_argument(given.argc, given.argv).has_value(), c.folder.has_value()) << what;

        // The taking helpers get their own copies: for `bench vault` the first call removes
        // `vault`, and a second call on the same list would find nothing.
        Argv optional(c.args);
        auto folder = take_optional_folder_argument(optional.argc, optional.argv);
        EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.folder)
            << what;
        EXPECT_EQ(optional.rest(), c.left_for_benchmark) << what;

        Argv required(c.args);
        auto vault = take_vault_argument(required.argc, required.argv);
        EXPECT_EQ(vault ? std::optional<std::string>(vault->string()) : std::nullopt, c.folder)
            << what;
        EXPECT_EQ(required.rest(), c.left_for_benchmark) << what;
    }
}

TEST(BenchArgumentsTest, AScratchFolderGoesAwayWithWhatWasWrittenIntoIt) {
    fs::path where;
    {
        ScratchFolder scratch("arguments-test");
        where = scratch.path;
        ASSERT_TRUE(fs::is_directory(where));
        EXPECT_TRUE(where.string().starts_with(fs::temp_directory_path().string()));
        // The file sits in a subfolder, so the clean-up has to remove a whole tree and not just an
        // empty folder.
        write_file(where / "vault" / "huge.md", "text");
        write_file(where / "agent.log", "log");
    }
    EXPECT_FALSE(fs::exists(where));
}

TEST(BenchArgumentsTest, WritingIntoAMirrorLeavesTheMirroredVaultAsItWas) {
    ScratchFolder given("arguments-test-given");
    // The vault lives in the outer scratch folder, so it is still there to compare once the
    // mirror's folder is gone.
    const fs::path vault = given.path / "vault";
    write_file(vault / "Note.md", "original");
    write_file(vault / "sub" / "Deep.md", "deep");
    fs::path mirror;
    {
        ScratchFolder scratch("arguments-test-mirror");
        mirror = scratch.path / "vault";
        // Stops the test here on failure, since the reads and writes below need the mirror in
        // place.
        ASSERT_TRUE(mirror_vault(vault, mirror));
        EXPECT_EQ(read_all(mirror / "Note.md"), "original");
        EXPECT_EQ(read_all(mirror / "sub" / "Deep.md"), "deep");
        // The benchmark's own files, one over a file of the vault.
        write_file(mirror / "Note.md", "changed");
        write_file(mirror / "sub" / "New.md", "new");
        EXPECT_EQ(read_all(mirror / "Note.md"), "changed");
        // A source that does not exist must be reported as false, which the benchmarks use to stop
        // before measuring.
        EXPECT_FALSE(mirror_vault(given.path / "missing", scratch.path / "other"));
    }
    EXPECT_FALSE(fs::exists(mirror));
    // If the mirror shares its files through hard links, writing in place would change this text
    // too, so the overwrite has to put a new file under the mirror's name. The check also shows
    // that removing the mirror left the vault's files alone.
    EXPECT_EQ(read_all(vault / "Note.md"), "original");
    EXPECT_EQ(read_all(vault / "sub" / "Deep.md"), "deep");
    // A file added to the mirror must not appear in the vault, which would happen if the subfolder
    // itself were shared.
    EXPECT_FALSE(fs::exists(vault / "sub" / "New.md"));
}

}  // namespace bench_arguments_test
