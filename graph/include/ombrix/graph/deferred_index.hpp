#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

#include "ombrix/graph/graph_topology.hpp"

namespace ombrix::graph {

// A full index of the link graph built on some thread (a background job)
// while the graph that will hold it is already in use (see
// `GraphTopology::defer_index`). It is built once, by whoever comes first:
// the job (`run`) or a reader that cannot wait for it (`take`). Thread-safe.
class DeferredIndex {
public:
    explicit DeferredIndex(std::function<GraphTopology()> build);

    // Builds the index on this thread unless it is built or being built.
    void run();
    // True once the index is built; never waits.
    bool built() const;
    // The index: built here first when nobody started it, else waited for.
    // An exception the build threw comes out here. Once only.
    GraphTopology take();

private:
    enum class State { Waiting, Building, Built, Taken };
    mutable std::mutex mu_;
    std::condition_variable built_cv_;
    State state_ = State::Waiting;
    std::function<GraphTopology()> build_;
    std::optional<GraphTopology> result_;
    std::exception_ptr failure_;
};

}  // namespace ombrix::graph
