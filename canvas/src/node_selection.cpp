/*
 * Keeps the selected ids in the order they were added in a list, beside a set that answers
 * membership, and changes both together so that they hold the same ids and the list has no
 * duplicates.
 */
#include "ombrix/canvas/node_selection.hpp"

#include <algorithm>

namespace ombrix::canvas {

void NodeSelection::clear() {
    ids_.clear();
    members_.clear();
}

bool NodeSelection::add(std::string id) {
    // The set takes its copy first, because the string is moved into the list afterwards.
    if (!members_.insert(id).second) return false;
    ids_.push_back(std::move(id));
    return true;
}

bool NodeSelection::remove(std::string_view id) {
    auto member = members_.find(id);
    if (member == members_.end()) return false;
    members_.erase(member);
    ids_.erase(std::find(ids_.begin(), ids_.end(), id));
    return true;
}

void NodeSelection::assign(std::vector<std::string> ids) {
    clear();
    members_.reserve(ids.size());
    ids_.reserve(ids.size());
    for (std::string& id : ids) add(std::move(id));
}

void NodeSelection::remove_if(const std::function<bool(const std::string&)>& drop) {
    std::erase_if(ids_, [&](const std::string& id) {
        if (!drop(id)) return false;
        members_.erase(id);
        return true;
    });
}

}  // namespace ombrix::canvas
