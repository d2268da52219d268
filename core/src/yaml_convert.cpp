// Resolves a YamlNode tree to YamlValues: plain scalars by the core schema,
// standard tags by their meaning, other tags kept as YamlTagged.
#include <fmt/format.h>

#include <cstring>
#include <string>
#include <unordered_set>

#include "ombrix/core/yaml.hpp"

namespace ombrix::core {

namespace {

// Quoting decides the type: a plain 12 becomes an integer, while "12" in quotes or in a block
// scalar stays a string.
YamlValue untagged_scalar(const YamlNode& node) {
    if (node.style == YamlScalarStyle::Plain) return resolve_plain_scalar(node.text);
    return node.text;
}

// Takes the tag's name without its "!!" and ignores the scalar's style, so !!int "12" is the
// integer 12. "str" comes first because it accepts every text.
Result<YamlValue> standard_scalar(const YamlNode& node, std::string_view type) {
    if (type == "str") return node.text;
    YamlPlainKind kind = classify_plain_scalar(node.text);
    YamlValue value = resolve_plain_scalar(node.text);
    if (type == "null" && kind == YamlPlainKind::Null) return value;
    if (type == "bool" && kind == YamlPlainKind::Bool) return value;
    // The kind tells only how the text is spelled. An integer beyond 64 bits, such as
    // 9223372036854775808, resolves to a string, so the held type is checked as well and !!int
    // fails instead of giving a string.
    if (type == "int" && kind == YamlPlainKind::Int &&
        std::holds_alternative<int64_t>(value.data)) {
        return value;
    }
    if (type == "float") {
        // An integer spelling is accepted and widened: !!float 3 gives 3.0. A number that did not
        // fit its type is held as a string and ends in the error below.
        if (auto* d = std::get_if<double>(&value.data)) return *d;
        if (auto* i = std::get_if<int64_t>(&value.data)) return static_cast<double>(*i);
    }
    return fail(ErrorKind::Invalid, fmt::format("\"{}\" is not a valid !!{}", node.text, type));
}

bool is_scalar_type_tag(std::string_view tag) {
    return tag == "!!str" || tag == "!!null" || tag == "!!bool" || tag == "!!int" ||
           tag == "!!float";
}

// A text that identifies a scalar key's value, for duplicate detection in
// large mappings.
void append_key_identity(std::string& out, const YamlValue& key) {
    // The leading letter keeps types apart: the integer 1 gives "i1" and the string "1" gives
    // "s1", so both can be keys of one mapping.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, YamlNull>) {
                out += 'n';
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "b1" : "b0";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                out += fmt::format("i{}", v);
            } else if constexpr (std::is_same_v<T, double>) {
                // Equal doubles compare equal as values; 0.0 and -0.0 too.
                out += fmt::format("f{}", v == 0 ? 0.0 : v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                out += 's';
                out += v;
            } else if constexpr (std::is_same_v<T, YamlTagged>) {
                out += 't';
                out += v.tag;
                // Ends the tag. Without it, tag "!a" on the string "sb" and tag "!as" on the
                // string "b" would both give "t!assb" and count as duplicates.
                out += '\0';
                if (v.value) append_key_identity(out, *v.value);
            } else {
                out += '?';
            }
        },
        key.data);
}

// Walks the tree by recursion, one call level for each level of nesting, and gives up the whole
// conversion at the first error. It holds no state between calls.
class Converter {
public:
    Result<YamlValue> convert(const YamlNode& node) {
        switch (node.kind) {
            case YamlNode::Kind::Scalar:
                return scalar(node);
            case YamlNode::Kind::Sequence:
                return sequence(node);
            case YamlNode::Kind::Mapping:
                return mapping(node);
        }
        return fail(ErrorKind::Invalid, "Unknown YAML node");
    }

private:
    Result<YamlValue> scalar(const YamlNode& node) {
        if (node.tag.empty()) return untagged_scalar(node);
        // A lone "!" turns schema resolution off: ! 12 is the string "12".
        if (node.tag == "!") return node.text;
        if (is_scalar_type_tag(node.tag))
            return standard_scalar(node, std::string_view(node.tag).substr(2));
        if (node.tag == "!!seq" || node.tag == "!!map") {
            return fail(ErrorKind::Invalid, fmt::format("A scalar cannot be tagged {}", node.tag));
        }
        // The inner value is still resolved by its style, so !foo 12 wraps an integer and !foo
        // "12" wraps a string.
        return make_yaml_tagged(node.tag, untagged_scalar(node));
    }

    // Tags on collections: none, "!" and the matching standard tag are the
    // plain collection; other standard tags do not fit; any other tag is kept.
    Result<YamlValue> wrap_collection(const YamlNode& node, YamlValue value,
                                      std::string_view own_tag) {
        // The matching tag has to be accepted here, because the next test refuses both !!seq and
        // !!map.
        if (node.tag.empty() || node.tag == "!" || node.tag == own_tag) return value;
        // Only these seven tags are refused; another one, such as !!set on a mapping, is kept as a
        // YamlTagged.
        if (is_scalar_type_tag(node.tag) || node.tag == "!!seq" || node.tag == "!!map") {
            return fail(ErrorKind::Invalid,
                        fmt::format("A {} cannot be tagged {}",
                                    own_tag == "!!seq" ? "sequence" : "mapping", node.tag));
        }
        return make_yaml_tagged(node.tag, std::move(value));
    }

    Result<YamlValue> sequence(const YamlNode& node) {
        YamlSequence items;
        items.reserve(node.children.size());
        for (const auto& child : node.children) {
            auto value = convert(child);
            if (!value) return fail(std::move(value.error()));
            items.push_back(std::move(*value));
        }
        return wrap_collection(node, std::move(items), "!!seq");
    }

    Result<YamlValue> mapping(const YamlNode& node) {
        YamlMapping entries;
        size_t count = node.mapping_size();
        entries.reserve(count);
        // Few keys: compare directly; many keys: index them.
        constexpr size_t kIndexFrom = 16;
        std::unordered_set<std::string> seen;
        std::string identity;
        for (size_t i = 0; i < count; ++i) {
            const YamlNode& key_node = node.key_at(i);
            if (!key_node.is_scalar())
                return fail(ErrorKind::Invalid, "Mapping keys must be scalars");
            // Keys are compared after conversion, so 1 and 0x1 collide while 1 and "1" do not.
            auto key = convert(key_node);
            if (!key) return fail(std::move(key.error()));
            bool duplicate = false;
            // The test uses the final count, so one mapping sticks to one method throughout. With
            // 15 keys the direct way costs at most 105 comparisons.
            if (count < kIndexFrom) {
                for (const auto& entry : entries) duplicate = duplicate || entry.first == *key;
            } else {
                identity.clear();
                append_key_identity(identity, *key);
                // insert reports false in second when the set already holds the text.
                duplicate = !seen.insert(identity).second;
            }
            if (duplicate)
                return fail(ErrorKind::Invalid,
                            fmt::format("Duplicate mapping key \"{}\"", key_node.text));
            auto value = convert(node.value_at(i));
            if (!value) return fail(std::move(value.error()));
            entries.emplace_back(std::move(*key), std::move(*value));
        }
        return wrap_collection(node, std::move(entries), "!!map");
    }
};

}  // namespace

// The value sits behind a shared pointer, so copies of the result refer to one wrapped value.
YamlTagged make_yaml_tagged(std::string tag, YamlValue value) {
    return YamlTagged{std::move(tag), std::make_shared<YamlValue>(std::move(value))};
}

Result<YamlValue> to_yaml_value(const YamlNode& node) {
    return Converter().convert(node);
}

}  // namespace ombrix::core
