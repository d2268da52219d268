#include "ombrix/core/json_object_keys.hpp"

namespace ombrix::core {

namespace {

// Up to this many keys a direct comparison is faster than hashing.
constexpr size_t kHashFrom = 16;

}  // namespace

bool JsonObjectKeys::add(std::string_view key) {
    if (!many_.empty()) return many_.emplace(key).second;
    for (const auto& known : few_) {
        if (known == key) return false;
    }
    few_.emplace_back(key);
    if (few_.size() >= kHashFrom) {
        many_.reserve(few_.size() * 4);
        for (auto& known : few_) many_.insert(std::move(known));
        few_.clear();
    }
    return true;
}

void JsonObjectKeys::clear() {
    few_.clear();
    many_.clear();
}

}  // namespace ombrix::core
