#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

struct YamlValue;

struct YamlNull {
    friend bool operator==(const YamlNull&, const YamlNull&) = default;
};

using YamlSequence = std::vector<YamlValue>;
using YamlMapping = std::vector<std::pair<YamlValue, YamlValue>>;  // in document order

// A value under an explicit tag such as "!Thing". Tags are kept in their
// short form: "!Thing" for local tags, "!!binary" for the standard
// "tag:yaml.org,2002:" ones, and the full URI for any other global tag.
// Copies are deep: a copy never shares its value with the original.
struct YamlTagged {
    std::string tag;
    std::shared_ptr<YamlValue> value;

    YamlTagged() = default;
    YamlTagged(std::string tag, std::shared_ptr<YamlValue> value)
        : tag(std::move(tag)), value(std::move(value)) {}
    YamlTagged(const YamlTagged& other);
    YamlTagged& operator=(const YamlTagged& other);
    YamlTagged(YamlTagged&&) noexcept = default;
    YamlTagged& operator=(YamlTagged&&) noexcept = default;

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

    // Equal when both hold the same alternative with equal contents.
    friend bool operator==(const YamlValue& a, const YamlValue& b);
};

YamlTagged make_yaml_tagged(std::string tag, YamlValue value);

// ---------------------------------------------------------------------------
// Reading

enum class YamlScalarStyle { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

// A node of a YAML document as written, before any resolution: scalars keep
// their text and style, every node keeps its tag. Aliases are already
// replaced by copies of their anchored nodes.
struct YamlNode {
    enum class Kind { Scalar, Sequence, Mapping };

    Kind kind = Kind::Scalar;
    // Short form as in `YamlTagged::tag`; empty when the node has no tag.
    // "!" is the non-specific tag (forces a scalar to be a string).
    std::string tag;
    std::string text;  // scalars only
    YamlScalarStyle style = YamlScalarStyle::Plain;
    // Sequence items; for a mapping its keys and values alternate
    // (key at 2i, value at 2i + 1).
    std::vector<YamlNode> children;

    bool is_scalar() const { return kind == Kind::Scalar; }
    // A plain scalar without a tag that the core schema reads as null
    // ("", "~", "null", "Null", "NULL").
    bool is_plain_null() const;
    // A plain scalar without a tag and without any text.
    bool is_plain_empty() const {
        return is_scalar() && tag.empty() && style == YamlScalarStyle::Plain && text.empty();
    }

    size_t mapping_size() const { return children.size() / 2; }
    const YamlNode& key_at(size_t i) const { return children[2 * i]; }
    const YamlNode& value_at(size_t i) const { return children[2 * i + 1]; }
};

// Limits against hostile input: nesting depth, and the number of nodes
// copied for anchors and their aliases (an "alias bomb" nests aliases to
// multiply a small text into billions of nodes).
struct YamlLimits {
    size_t max_depth = 256;
    size_t max_copied_nodes = 100'000;
};

// Reads exactly one YAML document. An empty or comment-only text (no
// document), a second document and invalid YAML are errors; errors give
// "line L column C".
Result<YamlNode> parse_yaml_node(std::string_view text, const YamlLimits& limits = {});

// Resolves a node tree to values. Mapping keys must be scalars (tagged
// scalars allowed); duplicate keys within one mapping are an error, as is a
// standard tag that does not fit its node ("!!int abc").
Result<YamlValue> to_yaml_value(const YamlNode& node);

// parse_yaml_node followed by to_yaml_value.
Result<YamlValue> parse_yaml_document(std::string_view text, const YamlLimits& limits = {});

// One of YAML's indicator characters (- ? : , [ ] { } # & * ! | > ' " % @ `),
// which give the first character of a plain scalar a meaning of its own.
bool is_yaml_indicator(char c);

// The type the YAML 1.2 core schema gives a plain scalar, by its form alone.
enum class YamlPlainKind { Null, Bool, Int, Float, String };
YamlPlainKind classify_plain_scalar(std::string_view text);

// A plain scalar resolved by the core schema. Integers that do not fit in
// 64 bits and floats out of double range stay strings, so no digit is lost.
YamlValue resolve_plain_scalar(std::string_view text);

// ---------------------------------------------------------------------------
// Writing

// Writes a value as a block-style YAML document (no "---" line), ending in
// a line feed. Mappings and sequences are written in block style, sequence
// items at the indentation of their key; empty ones as "[]" and "{}".
// Strings are plain when they read back as the same string, else quoted;
// text with line breaks becomes a literal block scalar where that is exact.
// Fails on what YAML cannot hold: invalid UTF-8, a collection as a mapping
// key, a tag on a tagged value, an unwritable tag or a missing tagged value.
Result<std::string> write_yaml(const YamlValue& value);

// The scalar text of a float that reads back as the same float: shortest
// round-trip digits, always with a "." or an exponent; ".inf", "-.inf",
// ".nan".
std::string format_yaml_float(double value);

}  // namespace ombrix::core
