#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "ui/vault_session/vault_session.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::folder_picker_test {
namespace {

// A native folder dialog runs its own event loop: while it is open, timers
// fire and the window draws frames. The picker must not be asked from inside
// the window's update, or each of those would update the window again.
class FolderPicker : public WindowFixture {
protected:
    int picks = 0;
    std::optional<fs::path> answer;

    AppEnvironment picker_environment() {
        AppEnvironment env = environment();
        env.pick_folder = [this](const std::string&) -> std::optional<fs::path> {
            ++picks;
            for (int i = 0; i < 3; ++i) {
                app->advance_clock(std::chrono::milliseconds(700));
                tw->draw();
            }
            return answer;
        };
        return env;
    }

    std::string open_and_pick() {
        ::testing::internal::CaptureStderr();
        update([](AppWindow& w, ui::Context<AppWindow>& cx) { prompt_open_vault(w, cx); });
        app->run_until_parked();
        tw->draw();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(FolderPicker, CancelledPickerLeavesTheVaultAndLogsNoReentry) {
    open(picker_environment());
    const fs::path before = w().vault.root();
    std::string log = open_and_pick();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(log.find("already being updated"), std::string::npos) << log;
    EXPECT_EQ(w().vault.root(), before);
}

TEST_F(FolderPicker, PickedFolderBecomesTheVault) {
    const fs::path other = dir / "other";
    write_text(other / "Gamma.md", "# Gamma\n");
    answer = other;
    open(picker_environment());
    std::string log = open_and_pick();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(log.find("already being updated"), std::string::npos) << log;
    EXPECT_EQ(w().vault.root(), fs::canonical(other));
}

}  // namespace
}  // namespace ombrix::app::testing::folder_picker_test
