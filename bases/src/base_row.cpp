#include "ombrix/bases/base_row.hpp"

#include <algorithm>
#include <utility>

#include "base_row_fields.hpp"
#include "ombrix/bases/base_row_sources.hpp"
#include "ombrix/bases/base_status.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"
#include "ombrix/vault/tag_text.hpp"
#include "ombrix/vault/vault.hpp"

namespace ombrix::bases {

namespace {

constexpr std::string_view kRootFolder = "根目录";

// The inline tag a piece of a body split at white space gives: the piece
// after a leading "#", trimmed to tag characters; empty for none.
std::string_view piece_tag(std::string_view piece) {
    if (piece.front() != '#') return {};
    return vault::trim_to_tag(piece.substr(1));
}

// The front matter's "status" when it is a YAML string, tags looked
// through; trimmed.
std::string status_of(const vault::Frontmatter& frontmatter) {
    const core::YamlValue* value = frontmatter.find_extra("status");
    while (value) {
        if (const auto* tagged = std::get_if<core::YamlTagged>(&value->data)) {
            value = tagged->value.get();
            continue;
        }
        if (const std::string* text = value->as_string()) return std::string(core::trim(*text));
        break;
    }
    return {};
}

}  // namespace

void fill_note_fields(BaseRowFields& row, const vault::CachedNoteEntry& note) {
    row.status = status_of(note.frontmatter());
    // Front-matter tags may repeat each other and all stay; an inline tag
    // joins only when no tag in the list spells it.
    row.tags = note.frontmatter().tags;
    uint64_t words = 0;
    core::for_each_white_space_piece(note.body(), [&](std::string_view piece) {
        ++words;
        std::string_view tag = piece_tag(piece);
        if (tag.empty()) return;
        if (std::find(row.tags.begin(), row.tags.end(), tag) != row.tags.end()) return;
        row.tags.emplace_back(tag);
    });
    row.words = words;
}

namespace {

BaseRowKeys make_keys(const BaseRowFields& fields) {
    BaseRowKeys keys;
    keys.name = core::to_lower(fields.name);
    keys.folder = core::to_lower(fields.folder);
    keys.status = core::to_lower(fields.status);
    keys.tags.reserve(fields.tags.size());
    for (const auto& tag : fields.tags) keys.tags.push_back(core::to_lower(tag));
    keys.status_rank = status_sort_rank(fields.status);
    return keys;
}

}  // namespace

BaseRow::BaseRow(BaseRowFields fields) {
    BaseRowKeys keys = make_keys(fields);
    shared_ = std::make_shared<const Shared>(Shared{std::move(fields), std::move(keys)});
}

std::string base_row_folder(const fs::path& rel_path) {
    fs::path parent = rel_path.parent_path();
    if (parent.empty()) return std::string(kRootFolder);
    return core::to_valid_utf8(parent.generic_string());
}

std::vector<std::string> inline_tags(std::string_view body) {
    std::vector<std::string> tags;
    core::for_each_white_space_piece(body, [&](std::string_view piece) {
        std::string_view tag = piece_tag(piece);
        if (!tag.empty()) tags.emplace_back(tag);
    });
    return tags;
}

uint64_t count_words(std::string_view body) {
    uint64_t words = 0;
    core::for_each_white_space_piece(body, [&](std::string_view) { ++words; });
    return words;
}

std::vector<BaseRow> build_base_rows(vault::Vault& vault, const graph::GraphTopology& graph) {
    return build_rows_from_sources(collect_base_row_sources(vault, graph));
}

}  // namespace ombrix::bases
