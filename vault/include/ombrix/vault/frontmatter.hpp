#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::vault {

struct ParsedNote;

// A note's YAML header: three keys with a fixed meaning and the free
// properties in the order the header gave them.
//
// Reading ("title", "aliases" and "tags" matched case-sensitively):
// - the YAML is exactly one document whose top level is a mapping;
// - "title" is any scalar as its text; a plain null (empty, "~", null,
//   Null, NULL) means no title, a quoted one is text; given twice it is an
//   error, as is a collection;
// - "aliases" and "tags" are sequences of scalars, each as its text; an
//   empty value is an empty list; a single string, "~"/"null", a mapping
//   or a nested sequence is an error, as is the key given twice;
// - every other key (any scalar, as its text) is a free property with its
//   resolved YAML value; a key given twice keeps its last value at the
//   position where it first appeared.
struct Frontmatter {
    std::optional<std::string> title;
    std::vector<std::string> aliases;
    std::vector<std::string> tags;
    // Free properties; keys are unique, order is the header's (new keys are
    // appended).
    std::vector<std::pair<std::string, core::YamlValue>> extra;

    bool empty() const { return !title && aliases.empty() && tags.empty() && extra.empty(); }

    // Splits a note into header and body (the body is a view into `text`).
    // A text without a recognised header is all body, unchanged.
    static ParsedNote parse_with_header(std::string_view text);

    // "---\n…\n---\n", or nothing for an empty front matter (or one that
    // cannot be written).
    std::optional<std::string> to_yaml_header() const;

    // The YAML text of a header by the rules above, and its writing:
    // "title" (null when there is none), "aliases", "tags", then the free
    // properties in their order.
    static core::Result<Frontmatter> from_yaml(std::string_view yaml);
    core::Result<std::string> to_yaml() const;

    void add_tag(std::string_view tag);
    void remove_tag(std::string_view tag);
    void add_alias(std::string_view alias);
    void remove_alias(std::string_view alias);
    // "title", "tag(s)" and "alias(es)" (any ASCII case) set the title or
    // add each comma-separated part; any other key gets the trimmed value as
    // a string, except that a number it replaces stays a number when the
    // value reads as one ("1300" over 1200 gives 1300, "soon" gives text).
    void set_extra_prop(std::string_view key, std::string_view value);
    void remove_extra_prop(std::string_view key);
    const core::YamlValue* find_extra(std::string_view key) const;

    std::optional<std::string_view> status_value() const;
    std::optional<std::string> cycle_status();
    std::vector<std::pair<std::string, std::string>> extra_display_pairs() const;

    friend bool operator==(const Frontmatter&, const Frontmatter&) = default;
};

struct ParsedNote {
    Frontmatter frontmatter;
    std::optional<std::string> header;  // the rebuilt header text
    std::string_view body;              // a slice of the parsed text
    // The parsed text before the body, byte for byte: white space before the
    // header, the header as written and the line breaks after it. Empty
    // without a header; joined with the body it gives the text back.
    std::string_view head;
};

// The text to put before a note's body once its front matter became
// `after`, given that text as it was (`head`, as `ParsedNote::head`; empty
// for a note without a header). Only what changed is written: each key of
// the header that keeps its value keeps its lines (comments, quoting, order
// and line endings included), a key whose value changed is written again in
// its place (a comment at the end of its one line stays there), a removed
// key loses its lines and a new key is appended. A tags or aliases list that
// changed keeps the style it was written in: a flow list ("[a, b]") stays
// one, a block list keeps the lines of the items that stay and the comments
// among them, and new items follow its last item at that item's
// indentation. Keys
// that hold nothing are never added (no "title: null" or "aliases: []").
// None when no header remains.
std::optional<std::string> rewrite_header(std::string_view head, const Frontmatter& after);

}  // namespace ombrix::vault
