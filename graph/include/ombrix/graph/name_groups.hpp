#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ombrix::graph {

// Node ids filed under the group of a name: the last path component of the
// name up to its first '.', lower-cased. A file's stem and name, its paths
// with or without extension, and every link target that names it (in any
// letter case) share the group of the file's name, so what a changed file
// may name differently is found without looking at the rest. Groups are
// told apart by a 32-bit hash: a lookup may list a few ids of other groups
// as well, but never misses one of its own.
class NameGroups {
public:
    // The group of a file name, a node name or a link target.
    static uint32_t key_of(std::string_view spelling);

    void clear();
    // How many ids are filed.
    size_t size() const { return sorted_.size() + recent_.size(); }

    // Files `id` under `group`; filed twice, it is listed twice until the
    // next `tidy` that sorts it in.
    void add(uint32_t group, uint32_t id);
    // Sorts what was added since the last call in (dropping repeats) once
    // it is large enough to slow lookups; call after a run of `add`.
    void tidy();

    // Calls fn(id) for each id filed under `group`, in no set order.
    template <typename Fn>
    void for_each(uint32_t group, Fn&& fn) const {
        const uint64_t low = static_cast<uint64_t>(group) << 32;
        for (auto it = lower_bound(low); it != sorted_.end() && (*it >> 32) == group; ++it) {
            fn(static_cast<uint32_t>(*it));
        }
        for (uint64_t entry : recent_) {
            if ((entry >> 32) == group) fn(static_cast<uint32_t>(entry));
        }
    }

    // True when `id` is filed under `group`.
    bool contains(uint32_t group, uint32_t id) const;

private:
    std::vector<uint64_t>::const_iterator lower_bound(uint64_t value) const;

    // group << 32 | id, sorted; then those added since, unsorted.
    std::vector<uint64_t> sorted_;
    std::vector<uint64_t> recent_;
};

}  // namespace ombrix::graph
