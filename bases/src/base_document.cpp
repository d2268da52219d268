#include "ombrix/bases/base_document.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "ombrix/core/unicode.hpp"

namespace ombrix::bases {

namespace {

constexpr std::array<std::pair<BaseSortColumn, std::string_view>, 5> kSortWords{{
    {BaseSortColumn::Name, "name"},
    {BaseSortColumn::Status, "status"},
    {BaseSortColumn::Folder, "folder"},
    {BaseSortColumn::Words, "words"},
    {BaseSortColumn::Links, "links"},
}};

constexpr std::array<std::pair<BaseViewMode, std::string_view>, 2> kViewWords{{
    {BaseViewMode::Table, "table"},
    {BaseViewMode::Kanban, "kanban"},
}};

struct Unreadable {
    std::string reason;
};

// Checks one known member and stores it; an error text when it does not fit.
std::optional<std::string> read_member(BaseDocument& doc, const std::string& key, core::Json& value,
                                       bool& has_title) {
    auto not_string = [&] { return fmt::format("\"{}\" is not a string", key); };
    if (key == "title") {
        if (!value.is_string()) return not_string();
        doc.title = value.get<std::string>();
        has_title = true;
    } else if (key == "sourceFolder") {
        if (value.is_null()) {
            doc.source_folder.reset();
        } else if (value.is_string()) {
            doc.source_folder = value.get<std::string>();
        } else {
            return fmt::format("\"{}\" is neither a string nor null", key);
        }
    } else if (key == "filterQuery") {
        if (!value.is_string()) return not_string();
        doc.filter_query = value.get<std::string>();
    } else if (key == "sortBy") {
        auto column = value.is_string() ? sort_column_from_word(value.get_ref<const std::string&>())
                                        : std::nullopt;
        if (!column)
            return fmt::format("\"{}\" is not one of name, status, folder, words, links", key);
        doc.sort_by = *column;
    } else if (key == "sortDesc") {
        if (!value.is_boolean()) return fmt::format("\"{}\" is not a boolean", key);
        doc.sort_desc = value.get<bool>();
    } else if (key == "viewMode") {
        auto mode = value.is_string() ? view_mode_from_word(value.get_ref<const std::string&>())
                                      : std::nullopt;
        if (!mode) return fmt::format("\"{}\" is not one of table, kanban", key);
        doc.view_mode = *mode;
    } else {
        // Moved, not copied: another program's members may be large.
        doc.extras.get_ptr<core::Json::object_t*>()->emplace_back(key, std::move(value));
    }
    return std::nullopt;
}

}  // namespace

std::string_view sort_column_word(BaseSortColumn column) {
    for (const auto& [c, word] : kSortWords) {
        if (c == column) return word;
    }
    return "name";
}

std::string_view view_mode_word(BaseViewMode mode) {
    for (const auto& [m, word] : kViewWords) {
        if (m == mode) return word;
    }
    return "table";
}

std::optional<BaseSortColumn> sort_column_from_word(std::string_view word) {
    for (const auto& [c, w] : kSortWords) {
        if (w == word) return c;
    }
    return std::nullopt;
}

std::optional<BaseViewMode> view_mode_from_word(std::string_view word) {
    for (const auto& [m, w] : kViewWords) {
        if (w == word) return m;
    }
    return std::nullopt;
}

std::string BaseDocument::to_json_pretty() const {
    core::Json object = core::Json::object();
    object["title"] = title;
    object["sourceFolder"] = source_folder ? core::Json(*source_folder) : core::Json(nullptr);
    object["filterQuery"] = filter_query;
    object["sortBy"] = std::string(sort_column_word(sort_by));
    object["sortDesc"] = sort_desc;
    object["viewMode"] = std::string(view_mode_word(view_mode));
    if (extras.is_object()) {
        for (auto it = extras.begin(); it != extras.end(); ++it) {
            // A known key never lands in `extras` through the reader; one put
            // there by hand must not write the member twice.
            if (object.contains(it.key())) continue;
            object[it.key()] = it.value();
        }
    }
    try {
        return core::write_json_pretty(object);
    } catch (const std::exception&) {
        return "{}";
    }
}

BaseDocument BaseDocument::from_json_or_default(std::string_view text) {
    auto read = read_base_text(text);
    if (auto* doc = std::get_if<BaseDocument>(&read)) return std::move(*doc);
    return BaseDocument{};
}

BaseTextRead read_base_text(std::string_view text) {
    if (core::trim(text).empty()) return BlankBaseText{};
    auto parsed = core::parse_json_strict(text);
    if (!parsed) return UnreadableBaseText{parsed.error().message()};
    core::Json& root = *parsed;
    if (!root.is_object()) return UnreadableBaseText{"the top level is not a JSON object"};
    BaseDocument doc;
    bool has_title = false;
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto problem = read_member(doc, it.key(), it.value(), has_title)) {
            return UnreadableBaseText{std::move(*problem)};
        }
    }
    if (!has_title) return UnreadableBaseText{"\"title\" is missing"};
    return doc;
}

}  // namespace ombrix::bases
