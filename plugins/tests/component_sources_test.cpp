/*
 * Rebuilds the WebAssembly components from their text sources with Node.js and compares the
 * results byte for byte with the committed binaries. The list of sources drives both halves: it is
 * passed to the build script, then walked again to match each output with its committed neighbour.
 * The copies embedded in the program are compared with the component files at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "node_child.hpp"
#include "ombrix/core/child_process.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/plugins/builtin_components.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace component_sources_test {

using namespace ombrix::plugins;
namespace fs = std::filesystem;

// The committed .wasm files are what their .wat sources build to, so a
// source edited without running plugins/components/build is caught.
TEST(ComponentSources, CommittedBinariesMatchTheirSources) {
    const fs::path plugins = fs::path(OMBRIX_SOURCE_DIR) / "plugins";
    std::vector<fs::path> sources;
    for (const char* name : {"cloud_sync", "git_sync", "gtd_workflow", "latex_math"}) {
        sources.push_back(plugins / "components" / (std::string(name) + ".wat"));
    }
    for (const auto& entry : fs::directory_iterator(plugins / "tests" / "data" / "wasm")) {
        if (entry.path().extension() == ".wat") sources.push_back(entry.path());
    }
    ombrix::testing::TempFolder out;
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    auto node = ombrix::core::find_program("node", path);
    ASSERT_TRUE(node) << "Node.js is not on PATH";
    std::vector<std::string> args = {(plugins / "wasm-host" / "build-components.mjs").string(),
                                     "--out", out.path().string()};
    for (const auto& source : sources) args.push_back(source.string());
    auto child = detail::NodeChild::start({.program = *node, .args = args});
    ASSERT_TRUE(child) << child.error().message();
    std::string line;
    // The output is read off line by line until some other event comes; the 120 seconds apply to
    // each wait, not to the build as a whole.
    while (child->next_line(std::chrono::seconds(120), 1024, line) == detail::ChildEvent::Line) {}
    const std::string status = child->finish(std::chrono::seconds(5));
    ASSERT_EQ(status, "exit status 0") << child->output();

    for (const auto& source : sources) {
        fs::path committed = source;
        committed.replace_extension(".wasm");
        // Outputs sit in one flat folder and are found by file name alone, so a component and a
        // test fixture must not share a name.
        auto built = ombrix::core::read_file_bytes(out.path() / committed.filename());
        auto expected = ombrix::core::read_file_bytes(committed);
        ASSERT_TRUE(built && expected) << source;
        // Comparing inside EXPECT_TRUE keeps the binary contents out of a failure message.
        EXPECT_TRUE(*built == *expected)
            << committed << " is out of date: run plugins/components/build";
    }
    // The embedded copies are the committed files.
    for (const auto& component : builtin_components()) {
        auto committed =
            ombrix::core::read_file_bytes(plugins / "components" / component.file_name);
        ASSERT_TRUE(committed);
        EXPECT_TRUE(*committed == component.bytes) << component.file_name;
    }
}
}  // namespace component_sources_test
