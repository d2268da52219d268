#pragma once

// Writes vault state files on a thread of its own, so that the interface
// thread never waits for a disk flush.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "shell_state/persisted_state.hpp"

namespace ombrix::app {

// Hands each vault's latest state to a writer thread. A state handed over
// while an older one still waits replaces it, so a burst of changes costs
// one write; writes follow each other no closer than `min_interval`. Every
// state handed over is written at the latest when `flush` returns or the
// writer is destroyed. A failed write is logged and does not stop later ones.
class StateFileWriter {
public:
    using WriteFn =
        std::function<core::VoidResult(const fs::path& vault_root, const PersistedAppState&)>;

    struct Options {
        // Shortest time between the end of one write and the start of the
        // next: a crash loses at most this much of the layout state.
        std::chrono::milliseconds min_interval{250};
        // Writes one state file; `write_persisted_state` when empty.
        WriteFn write;
    };

    StateFileWriter();
    explicit StateFileWriter(Options options);
    // Writes what is still waiting, then ends the thread.
    ~StateFileWriter();
    StateFileWriter(const StateFileWriter&) = delete;
    StateFileWriter& operator=(const StateFileWriter&) = delete;

    // Queues `state` as the state of the vault at `vault_root`, replacing a
    // waiting one of the same vault. Never waits for the disk.
    void schedule(fs::path vault_root, PersistedAppState state);

    // Writes everything queued before the call without waiting for the
    // interval and returns when it is on disk (or failed).
    void flush();

    // How many state files were written (or failed) so far.
    uint64_t writes_done() const;

private:
    void run(std::stop_token stop);

    Options options_;
    // Guards pending_, flush_waiters_, in_flight_ and writes_done_.
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::vector<std::pair<fs::path, PersistedAppState>> pending_;
    int flush_waiters_ = 0;
    bool in_flight_ = false;
    uint64_t writes_done_ = 0;
    std::jthread thread_;
};

}  // namespace ombrix::app
