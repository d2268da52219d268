/*
 * Checks the archive code at two levels: find_unsafe_member on member lists built in memory, and
 * extract_release_archive on real .tar.gz files. The extraction tests start from release_tree, add
 * the members under test, write the archive into a temporary folder and unpack it into an "out"
 * folder they create first. Successful cases compare contents and modes on disk, while refused
 * ones check the message and, for unsafe or oversized archives, that "out" stayed empty.
 */
#include "ombrix/update/archive.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive_builder.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::update::archive_test {
namespace {

using ombrix::testing::TempFolder;
using testing::TestMember;
using Kind = TestMember::Kind;

TEST(ArchiveMembers, UnsafeTable) {
    using M = ArchiveMember;
    struct Case {
        std::vector<ArchiveMember> members;
        std::optional<MemberProblem> problem;
    };
    // Link targets count from the folder of the link: "a/b/l" with "../c" lands on a/c, but "a/l"
    // with "../../x" climbs above the top. The ThroughLink cases show why text alone is not
    // enough. With d pointing to ".", "d/d/l" with "../../x" reads as plain x, yet on disk the
    // link sits at the top and its target lies two folders above.
    const Case cases[] = {
        {{M{"a/b", MemberKind::File, ""}, M{"a/", MemberKind::Directory, ""}}, std::nullopt},
        {{M{"./a/./b", MemberKind::File, ""}}, std::nullopt},
        {{M{"/etc/x", MemberKind::File, ""}}, MemberProblem::AbsolutePath},
        {{M{"a/../../x", MemberKind::File, ""}}, MemberProblem::ParentStep},
        {{M{"..", MemberKind::Directory, ""}}, MemberProblem::ParentStep},
        {{M{"./", MemberKind::Directory, ""}}, MemberProblem::EmptyPath},
        {{M{"a/lib.so", MemberKind::Symlink, "lib.so.1"}}, std::nullopt},
        {{M{"a/b/l", MemberKind::Symlink, "../c"}}, std::nullopt},
        {{M{"a/l", MemberKind::Symlink, "../../x"}}, MemberProblem::LinkOutside},
        {{M{"l", MemberKind::Symlink, "/etc"}}, MemberProblem::LinkOutside},
        {{M{"l", MemberKind::Symlink, ""}}, MemberProblem::LinkOutside},
        {{M{"d", MemberKind::Symlink, "."}, M{"d/d/l", MemberKind::Symlink, "../../x"}},
         MemberProblem::ThroughLink},
        {{M{"d", MemberKind::Symlink, "."}, M{"l", MemberKind::Symlink, "d/../x"}},
         MemberProblem::ThroughLink},
        {{M{"up", MemberKind::Symlink, "sub"}, M{"up/f", MemberKind::File, ""}},
         MemberProblem::ThroughLink},
        {{M{"h", MemberKind::Hardlink, "a"}}, MemberProblem::Hardlink},
        {{M{"p", MemberKind::Other, ""}}, MemberProblem::SpecialFile},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto found = find_unsafe_member(cases[i].members);
        // Turning the result into an optional problem lets one comparison catch a missed problem,
        // a false alarm and a wrong kind.
        EXPECT_EQ(found ? std::optional(found->second) : std::nullopt, cases[i].problem)
            << "case " << i;
    }
}

TEST(ArchiveExtract, WritesFilesFoldersLinksAndModes) {
    TempFolder tmp;
    auto members = testing::release_tree("Ombrix", "0.2.0");
    members.push_back(
        {.path = "Ombrix/share/ombrix/link", .kind = Kind::Symlink, .content = "readme.txt"});
    // 04755 is 0755 plus the setuid bit. Extraction must keep the execute bits of a program and
    // drop setuid, which the two stat calls below check.
    members.push_back({.path = "Ombrix/bin/setuid", .content = "x", .mode = 04755});
    write_tar_gz(tmp.path() / "a.tar.gz", members);
    std::filesystem::create_directory(tmp.path() / "out");
    auto done = extract_release_archive(tmp.path() / "a.tar.gz", tmp.path() / "out");
    ASSERT_TRUE(done) << done.error().full_message();
    EXPECT_EQ(tmp.read("out/Ombrix/bin/ombrix"), "new program");
    // Reading through the link yields the text of readme.txt, so the link was created and its
    // relative target resolves.
    EXPECT_EQ(tmp.read("out/Ombrix/share/ombrix/link"), "data");
    struct stat st {};
    ASSERT_EQ(::stat((tmp.path() / "out/Ombrix/bin/ombrix").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    ASSERT_EQ(::stat((tmp.path() / "out/Ombrix/bin/setuid").c_str(), &st), 0);
    EXPECT_FALSE(st.st_mode & S_ISUID);
}

TEST(ArchiveExtract, UnsafeMemberRefusesWholeArchiveBeforeWriting) {
    struct Case {
        const char* name;
        TestMember bad;
    };
    const Case cases[] = {
        {"parent", {.path = "Ombrix/../../escaped", .content = "x"}},
        {"absolute", {.path = "/tmp/ombrix-absolute-member", .content = "x"}},
        {"link", {.path = "Ombrix/out", .kind = Kind::Symlink, .content = "../../.."}},
        {"hardlink", {.path = "Ombrix/h", .kind = Kind::Hardlink, .content = "Ombrix/bin/ombrix"}},
        {"fifo", {.path = "Ombrix/p", .kind = Kind::Fifo}},
        // A name of any length is cut in the message.
        {"long name", {.path = "Ombrix/../../" + std::string(100'000, 'n'), .content = "x"}},
    };
    for (const auto& c : cases) {
        TempFolder tmp;
        auto members = testing::release_tree("Ombrix", "0.2.0");
        members.push_back(c.bad);
        // The bad member sits between good ones. An empty "out" therefore shows that neither the
        // members before it nor the one after it were left on disk.
        members.push_back({.path = "Ombrix/after", .content = "y"});
        write_tar_gz(tmp.path() / "a.tar.gz", members);
        std::filesystem::create_directory(tmp.path() / "out");
        auto done = extract_release_archive(tmp.path() / "a.tar.gz", tmp.path() / "out");
        ASSERT_FALSE(done) << c.name;
        EXPECT_TRUE(done.error().message().starts_with("更新包包含不安全的条目: ")) << c.name;
        // size() counts bytes, and the Chinese prefix alone takes 35 in UTF-8. The "long name"
        // case has a name of 100,000 letters, so it passes only if the name is shortened.
        EXPECT_LT(done.error().message().size(), 400u) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "out")) << c.name;
        // From "out", the path Ombrix/../../escaped leads to this place beside it, so a member
        // that got through would show up here.
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / "escaped")) << c.name;
        EXPECT_FALSE(std::filesystem::exists("/tmp/ombrix-absolute-member")) << c.name;
    }
}

TEST(ArchiveExtract, ArchivesThatUnpackTooFarAreRefusedBeforeWriting) {
    // Pseudo-random text barely compresses; zeros compress a thousandfold.
    std::string noise(4000, '\0');
    // The fixed seed gives the same letters on every run, and unsigned arithmetic wraps without
    // undefined behaviour. Letters drawn from 26 hold about 4.7 bits a byte, so gzip cannot shrink
    // them far and the size ratio stays low.
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    struct Case {
        const char* name;
        std::vector<TestMember> extra;
        UnpackLimits limits;
        const char* error;  // start of the message; empty when it unpacks
    };
    // Each refusal trips one limit. The noise of 4000 bytes exceeds 3000 by itself; two such files
    // stay under 6000 singly but make 8000 together, so the total must run across members. The
    // release tree has 6 members, and two more make 8, over the limit of 7. Limits that a case
    // does not name keep their defaults.
    const Case cases[] = {
        {"within the limits", {{.path = "Ombrix/noise", .content = noise}}, {}, ""},
        {"a hundredfold of the archive",
         {{.path = "Ombrix/zeros", .content = std::string(4 << 20, '\0')}},
         {},
         "更新包解压后过大: 超过 "},
        {"over the total",
         {{.path = "Ombrix/noise", .content = noise}},
         {.max_total_bytes = 3000},
         "更新包解压后过大: 超过 3000 B 上限 (unpacked size over 3000 B)"},
        {"the total spread over members",
         {{.path = "Ombrix/a", .content = noise}, {.path = "Ombrix/b", .content = noise}},
         {.max_total_bytes = 6000},
         "更新包解压后过大: "},
        {"too many members",
         {{.path = "Ombrix/x1", .content = "1"}, {.path = "Ombrix/x2", .content = "2"}},
         {.max_members = 7},
         "更新包条目过多: 超过 7 个 (more than 7 members)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        auto members = testing::release_tree("Ombrix", "0.2.0");
        members.insert(members.end(), c.extra.begin(), c.extra.end());
        write_tar_gz(tmp.path() / "a.tar.gz", members);
        std::filesystem::create_directory(tmp.path() / "out");
        auto done = extract_release_archive(tmp.path() / "a.tar.gz", tmp.path() / "out", c.limits);
        if (std::string_view(c.error).empty()) {
            ASSERT_TRUE(done) << done.error().message();
            EXPECT_EQ(tmp.read("out/Ombrix/noise"), noise);
            continue;
        }
        ASSERT_FALSE(done);
        EXPECT_TRUE(done.error().message().starts_with(c.error)) << done.error().message();
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path() / "out"));
    }
}

TEST(ArchiveExtract, NotAnArchiveFails) {
    TempFolder tmp;
    // The name ends in .tar.gz but the bytes are plain text, so the failure has to come from
    // reading the content.
    auto path = tmp.write("a.tar.gz", "this is not gzip");
    std::filesystem::create_directory(tmp.path() / "out");
    auto done = extract_release_archive(path, tmp.path() / "out");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), "解压 .tar.gz 更新包失败");
}

}  // namespace
}  // namespace ombrix::update::archive_test
