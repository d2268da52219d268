// Copying and comparing YAML values. Kept here rather than inline in the
// header: they instantiate the value's variant over every alternative,
// sequences and mappings included, which every file naming a front matter
// would otherwise pay for.

#include <memory>

#include "ombrix/core/yaml.hpp"

namespace ombrix::core {

YamlTagged::YamlTagged(const YamlTagged& other)
    : tag(other.tag), value(other.value ? std::make_shared<YamlValue>(*other.value) : nullptr) {}

YamlTagged& YamlTagged::operator=(const YamlTagged& other) {
    if (this != &other) *this = YamlTagged(other);
    return *this;
}

bool operator==(const YamlTagged& a, const YamlTagged& b) {
    if (a.tag != b.tag) return false;
    if (!a.value || !b.value) return a.value == b.value;
    return *a.value == *b.value;
}

bool operator==(const YamlValue& a, const YamlValue& b) {
    return a.data == b.data;
}

}  // namespace ombrix::core
