// Splitting a note into its YAML header and body, and writing the header.
#include "ombrix/vault/frontmatter.hpp"

#include <fmt/format.h>

#include "frontmatter_fast.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/unreadable_header.hpp"

namespace ombrix::vault {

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
