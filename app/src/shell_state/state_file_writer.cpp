/*
 * Passes vault states from the calling thread to one writer thread through a queue guarded by a
 * mutex. The writer sleeps until something is queued, waits out the interval, takes the whole
 * queue as a batch and writes it with the mutex released. Two conditions carry the signals:
 * `wake_` towards the writer, `idle_` back to those in `flush`.
 */
#include "shell_state/state_file_writer.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace ombrix::app {

StateFileWriter::StateFileWriter() : StateFileWriter(Options{}) {}

StateFileWriter::StateFileWriter(Options options) : options_(std::move(options)) {
    // Must be settled before the thread starts, because `run` reads `options_` without the lock.
    if (!options_.write) options_.write = write_persisted_state;
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

StateFileWriter::~StateFileWriter() {
    thread_.request_stop();
    wake_.notify_all();
    // The thread writes what is waiting before it returns.
    thread_.join();
}

void StateFileWriter::schedule(fs::path vault_root, PersistedAppState state) {
    {
        std::lock_guard lock(mutex_);
        // Vaults are matched by path equality, which compares text: "/a/b" and "/a/./b" queue
        // separately. A state whose batch is already being written is no longer here, so a newer
        // one is queued for another write.
        auto same =
            std::ranges::find(pending_, vault_root, &std::pair<fs::path, PersistedAppState>::first);
        if (same != pending_.end()) {
            same->second = std::move(state);
        } else {
            pending_.emplace_back(std::move(vault_root), std::move(state));
        }
    }
    wake_.notify_all();
}

void StateFileWriter::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue does not mean the data is written: a batch leaves `pending_` before its write
    // begins, and `in_flight_` covers that gap.
    if (pending_.empty() && !in_flight_) return;
    // A count, not a flag, so that one caller returning does not cancel the hurry for another.
    // States queued during the wait prolong it.
    ++flush_waiters_;
    wake_.notify_all();
    idle_.wait(lock, [&] { return pending_.empty() && !in_flight_; });
    --flush_waiters_;
}

uint64_t StateFileWriter::writes_done() const {
    std::lock_guard lock(mutex_);
    return writes_done_;
}

void StateFileWriter::run(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next_allowed = Clock::now();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [&] { return !pending_.empty(); });
        // A stop request with states still queued passes this line, so they are written before the
        // loop ends here.
        if (pending_.empty()) return;  // stopped with nothing waiting
        // Let the interval pass unless someone waits for the disk or the
        // writer is ending; changes arriving meanwhile join the write.
        wake_.wait_until(lock, stop, next_allowed, [&] { return flush_waiters_ > 0; });
        auto batch = std::move(pending_);
        pending_.clear();
        in_flight_ = true;
        // Released for the disk work so that `schedule` can queue meanwhile.
        lock.unlock();
        for (const auto& [root, state] : batch) {
            if (auto written = options_.write(root, state); !written) {
                spdlog::warn("Could not save the vault state: {}", written.error().full_message());
            }
        }
        // Counted from the end of the batch: with 250 ms, a batch done at 1000 ms holds the next
        // until 1250 ms. Vaults within one batch follow each other without a pause.
        next_allowed = Clock::now() + options_.min_interval;
        lock.lock();
        in_flight_ = false;
        writes_done_ += batch.size();
        if (pending_.empty()) idle_.notify_all();
    }
}

}  // namespace ombrix::app
