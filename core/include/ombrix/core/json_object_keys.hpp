#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ombrix::core {

// The keys of one JSON object while it is read, for readers built on the
// parser's events: a repeated key is found in constant time (a few keys are
// compared directly, more through a hash set), so reading an object of n
// keys costs O(n) however many keys it has.
class JsonObjectKeys {
public:
    // Adds a copy of `key` and returns true; false when the object already
    // has it.
    bool add(std::string_view key);
    void clear();

private:
    std::vector<std::string> few_;
    std::unordered_set<std::string> many_;  // all keys, once there are many
};

}  // namespace ombrix::core
