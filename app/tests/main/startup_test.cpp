/*
 * Checks the choices made at program start: the vault to open, the documents folder, the log level
 * and the icon file. The functions under test take arguments, paths, file text or a decoder as
 * parameters, so each case can describe a whole situation without changing the environment.
 * Temporary folders are used where the result depends on what exists on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "main/dock_icon.hpp"
#include "main/logging.hpp"
#include "main/startup.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace startup_test {

using namespace ombrix::app;
namespace fs = std::filesystem;

TEST(StartupTest, ExportSwitchAnywhere) {
    EXPECT_TRUE(wants_marketplace_export({"ombrix", "vault", "--export-marketplace-json"}));
    EXPECT_FALSE(wants_marketplace_export({"ombrix", "vault"}));
}

TEST(StartupTest, VaultChoiceOrder) {
    ombrix::testing::TempFolder dir;
    fs::create_directories(dir.path() / "last");
    fs::path work = dir.path() / "work";
    fs::create_directories(work / "demo_vault");
    // Has no demo_vault inside, so the choice moves on to the documents folder and then to ".".
    fs::path empty_work = dir.path() / "empty";
    fs::create_directories(empty_work);

    // An argument wins even if its path does not exist, and further arguments are ignored. The
    // last vault counts only while it still exists: "deleted" was never created, so demo_vault is
    // chosen, as a path relative to the working folder.
    struct Case {
        std::vector<std::string> args;
        std::optional<fs::path> last;
        std::optional<fs::path> documents;
        fs::path working;
        fs::path expected;
    } cases[] = {
        {{"ombrix", "does/not/exist", "extra"},
         dir.path() / "last",
         std::nullopt,
         work,
         "does/not/exist"},
        {{"ombrix"}, dir.path() / "last", std::nullopt, work, dir.path() / "last"},
        {{"ombrix"}, dir.path() / "deleted", std::nullopt, work, "demo_vault"},
        {{"ombrix"},
         std::nullopt,
         fs::path("/home/u/Documents"),
         empty_work,
         "/home/u/Documents/OmbrixVault"},
        {{"ombrix"}, std::nullopt, std::nullopt, empty_work, "."},
    };
    for (const auto& c : cases) {
        VaultChoiceInputs inputs{c.args, c.last, c.documents, c.working};
        EXPECT_EQ(choose_vault_path(inputs), c.expected);
    }
}

TEST(StartupTest, StartLines) {
    EXPECT_TRUE(start_banner_line().starts_with("Starting Ombrix ("));
    EXPECT_TRUE(start_banner_line().ends_with(")..."));
    EXPECT_EQ(loading_line("demo_vault"), "Loading Workspace from: \"demo_vault\"");
    // A quote inside the path is escaped, so the end of the quoted path stays clear.
    EXPECT_EQ(loading_line("a\"b"), "Loading Workspace from: \"a\\\"b\"");
}

TEST(StartupTest, XdgDocumentsDir) {
    const char* text =
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
    EXPECT_EQ(parse_xdg_documents_dir(text, "/home/u"), fs::path("/home/u/文档"));
    EXPECT_EQ(parse_xdg_documents_dir("XDG_DOCUMENTS_DIR=\"/data/docs\"", "/home/u"),
              fs::path("/data/docs"));
    // The trailing slash must go, because fs::path compares "/home/u/" and "/home/u" as different.
    EXPECT_EQ(parse_xdg_documents_dir("XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/u"),
              fs::path("/home/u"));
    EXPECT_FALSE(parse_xdg_documents_dir("", "/home/u").has_value());
}

// No setting means info, and case is ignored. An unknown word gives no level but a warning, so the
// caller can report it.
TEST(StartupTest, LogFilter) {
    EXPECT_EQ(parse_log_filter(nullptr).level, spdlog::level::info);
    EXPECT_EQ(parse_log_filter("DEBUG").level, spdlog::level::debug);
    EXPECT_EQ(parse_log_filter("warning").level, spdlog::level::warn);
    auto bad = parse_log_filter("loud");
    EXPECT_FALSE(bad.level);
    EXPECT_TRUE(bad.warning);
}

TEST(StartupTest, IconCandidateOrder) {
    auto files = icon_candidates(fs::path("/opt/Ombrix.app/Contents/MacOS/ombrix"),
                                 fs::path("/work"), "/src/assets");
    // The order runs from the app bundle's Resources to the program's own folder, the working
    // folder and last the given assets folder. Without a program path and a working folder, only
    // the two files in the assets folder remain.
    ASSERT_EQ(files.size(), 10u);
    EXPECT_EQ(files[0], fs::path("/opt/Ombrix.app/Contents/Resources/ombrix_icon.png"));
    EXPECT_EQ(files[1], fs::path("/opt/Ombrix.app/Contents/Resources/AppIcon.icns"));
    EXPECT_EQ(files[2], fs::path("/opt/Ombrix.app/Contents/MacOS/ombrix_icon.png"));
    EXPECT_EQ(files[4], fs::path("/work/assets/ombrix_icon.png"));
    EXPECT_EQ(files[7], fs::path("/work/AppIcon.icns"));
    EXPECT_EQ(files[8], fs::path("/src/assets/ombrix_icon.png"));
    EXPECT_EQ(icon_candidates(std::nullopt, std::nullopt, "/src/assets").size(), 2u);
}

TEST(StartupTest, ADamagedIconFallsBackToTheNextCandidate) {
    ombrix::testing::TempFolder dir;
    fs::path bad = dir.write("bad/ombrix_icon.png", "damaged");
    fs::path good = dir.write("good/ombrix_icon.png", "whole");
    fs::path folder = dir.path() / "folder/AppIcon.icns";
    fs::create_directories(folder);
    fs::path missing = dir.path() / "none/AppIcon.icns";
    // Takes the place of real image decoding: a file counts as readable when its content is
    // "whole".
    auto decodes = [&](const fs::path& file) {
        return dir.read(file.lexically_relative(dir.path())) == "whole";
    };
    // A missing file, a folder with an icon's name and a damaged file are passed over in turn
    // before the good one is found.
    EXPECT_EQ(first_decodable_icon({missing, folder, bad, good}, decodes), good);
    EXPECT_EQ(first_decodable_icon({bad, missing}, decodes), std::nullopt);
}
}  // namespace startup_test
