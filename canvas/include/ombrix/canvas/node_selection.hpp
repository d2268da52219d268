#pragma once

// The selected cards of a board: their ids in the order they were chosen,
// each at most once, with a membership test that does not depend on how
// many are selected (painting asks it once per card).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ombrix::canvas {

class NodeSelection {
public:
    // The ids in the order they were chosen.
    const std::vector<std::string>& ids() const { return ids_; }
    bool contains(std::string_view id) const { return members_.find(id) != members_.end(); }
    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }
    // The first and the last chosen id; the selection must not be empty.
    const std::string& front() const { return ids_.front(); }
    const std::string& back() const { return ids_.back(); }

    void clear();
    // Appends `id` unless it is selected already; true when it was added.
    bool add(std::string id);
    // Removes `id`; true when it was selected.
    bool remove(std::string_view id);
    // Replaces the selection with `ids` in order, later repeats dropped.
    void assign(std::vector<std::string> ids);
    // Removes every id for which `drop` is true, keeping the others' order.
    void remove_if(const std::function<bool(const std::string&)>& drop);

    friend bool operator==(const NodeSelection& a, const NodeSelection& b) {
        return a.ids_ == b.ids_;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::vector<std::string> ids_;
    std::unordered_set<std::string, Hash, std::equal_to<>> members_;
};

}  // namespace ombrix::canvas
