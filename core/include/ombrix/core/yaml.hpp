#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ombrix::core {

struct YamlValue;

struct YamlNull {
    friend bool operator==(const YamlNull&, const YamlNull&) = default;
};

using YamlSequence = std::vector<YamlValue>;
using YamlMapping = std::vector<std::pair<YamlValue, YamlValue>>;  // in document order

// A value under an explicit tag such as "!Thing".
struct YamlTagged {
    std::string tag;
    std::shared_ptr<YamlValue> value;
    friend bool operator==(const YamlTagged& a, const YamlTagged& b);
};

// One YAML value as the reading rules see it: plain scalars are resolved to
// null, booleans and numbers by the YAML 1.2 core schema; quoted scalars are
// always strings.
struct YamlValue {
    std::variant<YamlNull, bool, int64_t, double, std::string, YamlSequence, YamlMapping,
                 YamlTagged>
        data;

    YamlValue() = default;
    template <typename T>
    YamlValue(T value) : data(std::move(value)) {}

    bool is_null() const { return std::holds_alternative<YamlNull>(data); }
    bool is_string() const { return std::holds_alternative<std::string>(data); }
    const std::string* as_string() const { return std::get_if<std::string>(&data); }

    friend bool operator==(const YamlValue&, const YamlValue&) = default;
};

inline bool operator==(const YamlTagged& a, const YamlTagged& b) {
    if (a.tag != b.tag) return false;
    if (!a.value || !b.value) return a.value == b.value;
    return *a.value == *b.value;
}

}  // namespace ombrix::core
