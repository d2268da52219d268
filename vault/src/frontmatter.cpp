// Splitting a note into its YAML header and body (the small header reader
// first, the full one behind it), and writing the header.
#include "ombrix/vault/frontmatter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontmatter_fast.hpp"
#include "frontmatter_yaml.hpp"
#include "header_reader.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"
#include "ombrix/vault/unreadable_header.hpp"

namespace ombrix::vault {

core::Result<Frontmatter> Frontmatter::from_yaml(std::string_view yaml) {
    return detail::read_header_yaml(yaml, detail::HeaderReader::Both);
}

core::Result<Frontmatter> detail::read_header_yaml(std::string_view yaml, HeaderReader reader) {
    if (reader != HeaderReader::Full) {
        if (auto simple = read_simple_frontmatter(yaml)) return std::move(*simple);
        if (reader == HeaderReader::Simple)
            return core::fail(core::ErrorKind::Invalid,
                              "The front matter is not of the simple shape");
    }
    return read_frontmatter_yaml(yaml);
}

ParsedNote Frontmatter::parse_with_header(std::string_view text) {
    return detail::split_note(text, detail::HeaderReader::Both);
}

ParsedNote detail::split_note(std::string_view text, HeaderReader reader) {
    ParsedNote all_body{{}, std::nullopt, text};
    // Leading white space is skipped only to find the opening dashes; a
    // byte-order mark is not white space, so a note starting with one has
    // no header.
    std::string_view start = core::trim_start(text);
    if (!start.starts_with("---")) return all_body;
    std::string_view rest = start.substr(3);
    size_t close = rest.find("\n---");
    if (close == std::string_view::npos) return all_body;

    std::string_view yaml = rest.substr(0, close);
    // The line feed before the closing dashes ends the YAML's last line, so
    // a block scalar there keeps its final line break.
    auto fm = read_header_yaml(rest.substr(0, close + 1), reader);
    if (!fm) return all_body;

    std::string header;
    header.reserve(yaml.size() + 8);
    header.append("---").append(yaml).append("\n---\n");
    std::string_view body = rest.substr(close + 4);
    size_t body_start = body.find_first_not_of("\r\n");
    body.remove_prefix(body_start == std::string_view::npos ? body.size() : body_start);
    std::string_view head = text.substr(0, static_cast<size_t>(body.data() - text.data()));
    return ParsedNote{std::move(*fm), std::move(header), body, head};
}

std::optional<core::Error> unreadable_header(std::string_view text) {
    std::string_view start = core::trim_start(text);
    if (!start.starts_with("---")) return std::nullopt;
    std::string_view rest = start.substr(3);
    size_t close = rest.find("\n---");
    if (close == std::string_view::npos) return std::nullopt;
    auto fm = detail::read_header_yaml(rest.substr(0, close + 1), detail::HeaderReader::Both);
    if (fm) return std::nullopt;
    return std::move(fm.error())
        .with_kind(core::ErrorKind::Invalid)
        .context("The note's front matter cannot be read");
}

std::optional<core::Error> header_change_refused(std::string_view text) {
    if (auto unreadable = unreadable_header(text)) return unreadable;
    std::string_view start = core::trim_start(text);
    if (!start.starts_with("---")) return std::nullopt;
    std::string_view rest = start.substr(3);
    const size_t opening_end = rest.find('\n');
    if (opening_end == std::string_view::npos) return std::nullopt;
    // Only a line of its own opens a header: "----" or "--- x" is text.
    if (!core::trim(rest.substr(0, opening_end)).empty()) return std::nullopt;
    const size_t close = rest.find("\n---");
    if (close == std::string_view::npos) {
        // The lines up to the first blank one: keys there make a header
        // the user forgot to close; anything else is body text under a rule.
        const std::string_view after = rest.substr(opening_end + 1);
        size_t end = 0;
        while (end < after.size()) {
            size_t line_end = after.find('\n', end);
            line_end = line_end == std::string_view::npos ? after.size() : line_end + 1;
            if (core::trim(after.substr(end, line_end - end)).empty()) break;
            end = line_end;
        }
        const std::string_view block = after.substr(0, end);
        auto node = core::parse_yaml_node(block);
        if (!node || node->kind != core::YamlNode::Kind::Mapping || node->mapping_size() == 0)
            return std::nullopt;
        return core::Error(core::ErrorKind::Invalid,
                           "the header opened by \"---\" has no closing \"---\" line")
            .context("The note's front matter cannot be read");
    }
    auto node = core::parse_yaml_node(rest.substr(0, close + 1));
    if (!node || node->kind != core::YamlNode::Kind::Mapping) return std::nullopt;
    std::vector<std::string_view> keys;
    for (size_t i = 0; i < node->mapping_size(); ++i) {
        const core::YamlNode& key = node->key_at(i);
        if (!key.is_scalar()) continue;
        if (std::find(keys.begin(), keys.end(), key.text) != keys.end()) {
            return core::Error(core::ErrorKind::Invalid,
                               fmt::format("the key \"{}\" is given twice", key.text))
                .context("The note's front matter cannot be changed");
        }
        keys.push_back(key.text);
    }
    return std::nullopt;
}

std::optional<std::string> Frontmatter::to_yaml_header() const {
    if (empty()) return std::nullopt;
    auto written = to_yaml();
    if (!written) return std::nullopt;
    std::string_view yaml = *written;
    if (yaml.starts_with("---\n")) yaml.remove_prefix(4);
    yaml = core::trim(yaml);
    if (yaml.empty() || yaml == "{}") return std::nullopt;
    return fmt::format("---\n{}\n---\n", yaml);
}

}  // namespace ombrix::vault
