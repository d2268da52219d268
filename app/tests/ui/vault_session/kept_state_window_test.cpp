// A window over a vault whose state files are links: the links are moved
// aside with a warning, and what they named is never read or written.

#include <gtest/gtest.h>

#include "ombrix/core/kept_file.hpp"
#include "ui/app_window.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::kept_state_window_test {
namespace {

using testing::read_text;
using testing::write_text;

// Both links stand before the window opens, since opening is what moves them aside. One link
// leaves the vault for a shell file, the other leads from the home state folder back to a note.
class KeptStateWindow : public testing::WindowFixture {
protected:
    // The taken result is dropped here, ahead of the base teardown.
    void TearDown() override {
        (void)core::take_moved_kept_links();
        WindowFixture::TearDown();
    }
};

TEST_F(KeptStateWindow, LinkedStateFilesAreMovedAsideWithAWarningAndNeverWritten) {
    const std::string bashrc = "export PATH=/usr/bin\n";
    write_text(home / ".bashrc", bashrc);
    const std::string alpha = read_text(vault_dir / "Alpha.md");
    // A relative target is resolved from the link's own folder, so this one climbs out of the
    // vault.
    fs::create_symlink("../home/.bashrc", vault_dir / ".ombrix_state.json");
    fs::create_directories(home / ".ombrix");
    fs::create_symlink(vault_dir / "Alpha.md", home / ".ombrix/global_state.json");

    open();
    ASSERT_FALSE(w().feedback->toasts.empty());
    // The reference points into the toast list, so it is used up before the window does more work.
    const ToastNotification& toast = w().feedback->toasts.back();
    EXPECT_EQ(toast.kind, ToastKind::Warning);
    EXPECT_NE(toast.message.find(".ombrix_state.json"), std::string::npos) << toast.message;
    EXPECT_NE(toast.message.find(".link-1"), std::string::npos) << toast.message;

    // Persisting and flushing force a real write, so a write through either link would show in the
    // comparisons below.
    persist_app_state(w());
    flush_app_state(w());
    close();

    EXPECT_EQ(read_text(home / ".bashrc"), bashrc);
    EXPECT_EQ(read_text(vault_dir / "Alpha.md"), alpha);
    EXPECT_TRUE(fs::is_symlink(vault_dir / ".ombrix_state.json.link-1"));
    EXPECT_TRUE(fs::is_symlink(home / ".ombrix/global_state.json.link-1"));
    // symlink_status looks at the entry itself; plain is_regular_file on the path would follow a
    // link and pass for it too.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(vault_dir / ".ombrix_state.json")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(home / ".ombrix/global_state.json")));
}

}  // namespace
}  // namespace ombrix::app::kept_state_window_test
