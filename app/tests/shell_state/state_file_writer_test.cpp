/*
 * Tests the background writer that takes states through schedule and writes them on its own
 * thread. Most tests replace the disk with RecordingDisk, which logs each write and can block the
 * writer inside one, so the order of events is fixed without sleeping. They check that waiting
 * states for a vault collapse into the latest, and that flush and destruction write out what is
 * waiting. The first test uses the real write function.
 */
#include "shell_state/state_file_writer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.hpp"

namespace ombrix::app::state_file_writer_test {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// The command serves as a label that tells one scheduled state from another in the log.
PersistedAppState state_with_command(std::string command) {
    PersistedAppState s;
    s.acp_command = std::move(command);
    return s;
}

// A write function that records what it was given and can hold the writer
// thread inside a write until released.
struct RecordingDisk {
    // Guards every field below, which the test thread and the writer thread share.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<fs::path, std::string>> written;
    bool hold = false;
    bool inside = false;
    bool fail = false;

    StateFileWriter::WriteFn fn() {
        // The function captures this, so the disk must outlive the writer. The tests declare it
        // first, which destroys it last.
        return [this](const fs::path& root, const PersistedAppState& s) -> core::VoidResult {
            std::unique_lock lock(mutex);
            inside = true;
            changed.notify_all();
            // Waiting gives up the mutex, which lets the test thread see inside and later call
            // release while the write is blocked.
            changed.wait(lock, [&] { return !hold; });
            inside = false;
            // Logged before the failure is returned, so failed attempts count in written as well.
            written.emplace_back(root, s.acp_command);
            if (fail) return std::unexpected(core::Error("disk full"));
            return {};
        };
    }
    // Needs hold to be set before the state is scheduled. Without it, inside turns true and false
    // again under one lock, and this would wait forever.
    void wait_inside() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inside; });
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    std::vector<std::pair<fs::path, std::string>> snapshot() {
        std::lock_guard lock(mutex);
        return written;
    }
};

TEST(StateFileWriterTest, WritesTheStateFileAtomicallyOnFlush) {
    TempDir dir;
    StateFileWriter writer;
    // The first state may or may not reach the disk before the second replaces it; the test relies
    // only on the last one being there after the flush.
    writer.schedule(dir.path(), state_with_command("first"));
    writer.schedule(dir.path(), state_with_command("second"));
    writer.flush();
    auto read = load_persisted_state(dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->acp_command, "second");
    // No temporary file is left beside it.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(StateFileWriterTest, ChangesDuringAWriteJoinIntoOneLaterWrite) {
    RecordingDisk disk;
    disk.hold = true;
    StateFileWriter writer({.min_interval = 1h, .write = disk.fn()});
    writer.schedule("/v", state_with_command("a"));
    // Ensures "a" has already been taken for writing. Otherwise "b" could replace it while it
    // waits, and the log would hold a single write.
    disk.wait_inside();
    // The writer thread is busy: these three only replace each other.
    writer.schedule("/v", state_with_command("b"));
    writer.schedule("/v", state_with_command("c"));
    writer.schedule("/v", state_with_command("d"));
    disk.release();
    // The hour between writes is not waited for by a flush.
    writer.flush();
    auto written = disk.snapshot();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].second, "a");
    EXPECT_EQ(written[1].second, "d");
    EXPECT_EQ(writer.writes_done(), 2u);
}

TEST(StateFileWriterTest, EachVaultKeepsItsOwnLatestState) {
    RecordingDisk disk;
    disk.hold = true;
    StateFileWriter writer({.min_interval = 1h, .write = disk.fn()});
    writer.schedule("/first", state_with_command("f0"));
    disk.wait_inside();
    writer.schedule("/first", state_with_command("f1"));
    writer.schedule("/second", state_with_command("s1"));
    disk.release();
    writer.flush();
    auto written = disk.snapshot();
    // f0 was already being written, f1 replaced nothing but waits beside s1, and neither vault's
    // state displaces the other's.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], (std::pair<fs::path, std::string>{"/first", "f1"}));
    EXPECT_EQ(written[2], (std::pair<fs::path, std::string>{"/second", "s1"}));
}

TEST(StateFileWriterTest, WhatIsWaitingIsWrittenWhenTheWriterEnds) {
    RecordingDisk disk;
    {
        StateFileWriter writer({.min_interval = 1h, .write = disk.fn()});
        writer.schedule("/v", state_with_command("a"));
        // Gets "a" written first, so that the one-hour interval applies to "b" and only the
        // destructor can bring it out in time.
        writer.flush();
        // Held back by the interval until the writer ends.
        writer.schedule("/v", state_with_command("b"));
    }
    auto written = disk.snapshot();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].second, "b");
}

TEST(StateFileWriterTest, AFailedWriteDoesNotStopLaterOnes) {
    RecordingDisk disk;
    disk.fail = true;
    StateFileWriter writer({.min_interval = 0ms, .write = disk.fn()});
    writer.schedule("/v", state_with_command("a"));
    writer.flush();
    {
        // The writer thread reads fail under this mutex, so the change is made under it too.
        std::lock_guard lock(disk.mutex);
        disk.fail = false;
    }
    writer.schedule("/v", state_with_command("b"));
    writer.flush();
    auto written = disk.snapshot();
    // One entry for each schedule: the failed "a" is logged once and is not tried again, and its
    // flush returned despite the error.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].second, "b");
}

TEST(StateFileWriterTest, FlushWithNothingWaitingReturns) {
    RecordingDisk disk;
    StateFileWriter writer({.write = disk.fn()});
    // Must return at once with no write; a flush that waited for one would hang here.
    writer.flush();
    EXPECT_EQ(writer.writes_done(), 0u);
}

}  // namespace
}  // namespace ombrix::app::state_file_writer_test
