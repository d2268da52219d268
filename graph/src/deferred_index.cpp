/*
 * Puts off building a graph topology until it is needed and hands the result out once. The first
 * caller of run or take does the work on its own thread; the mutex guards the state, which moves
 * from Waiting through Building and Built to Taken.
 */
#include "ombrix/graph/deferred_index.hpp"

#include <utility>

namespace ombrix::graph {

DeferredIndex::DeferredIndex(std::function<GraphTopology()> build) : build_(std::move(build)) {}

void DeferredIndex::run() {
    std::function<GraphTopology()> build;
    {
        std::lock_guard lock(mu_);
        if (state_ != State::Waiting) return;
        state_ = State::Building;
        build = std::move(build_);
    }
    std::optional<GraphTopology> result;
    std::exception_ptr failure;
    try {
        // Built outside the lock, so built() can answer meanwhile.
        result.emplace(build());
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mu_);
        result_ = std::move(result);
        failure_ = failure;
        state_ = State::Built;
    }
    built_cv_.notify_all();
}

bool DeferredIndex::built() const {
    std::lock_guard lock(mu_);
    return state_ == State::Built;
}

GraphTopology DeferredIndex::take() {
    run();
    std::unique_lock lock(mu_);
    built_cv_.wait(lock, [&] { return state_ == State::Built || state_ == State::Taken; });
    // Later takers get an empty topology, even after a failed build.
    if (state_ == State::Taken) return GraphTopology();
    state_ = State::Taken;
    if (failure_) std::rethrow_exception(failure_);
    return std::move(*result_);
}

}  // namespace ombrix::graph
