#include "ombrix/bases/base_document.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "ombrix/core/json.hpp"
#include "ombrix/core/json_event_scanner.hpp"
#include "ombrix/core/json_object_keys.hpp"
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
        std::string pretty;
        core::append_json_pretty(pretty, value, 1);
        doc.extras.push_back({key, std::move(pretty)});
    }
    return std::nullopt;
}

bool is_known_member(std::string_view key) {
    return key == "title" || key == "sourceFolder" || key == "filterQuery" || key == "sortBy" ||
           key == "sortDesc" || key == "viewMode";
}

// Reads a base text from the scanner's events in one pass: the six members
// into the document, every other member's value straight into its pretty
// text (the layout core::append_json_pretty gives at one level deep). It
// gives up on anything unusual (a parse error, a repeated key, too deep
// nesting, a member of the wrong type, no title); the tree reader then
// gives the exact reason.
class OnePassReader {
public:
    // `text_size`: the size of the whole text, an upper bound for the
    // written form of any one member (twice it, for the indentation added).
    explicit OnePassReader(size_t text_size) : member_capacity_(text_size * 2 + 64) {}

    bool null() { return scalar(core::Json(nullptr)); }
    bool boolean(bool v) { return scalar(core::Json(v)); }
    bool number_integer(int64_t v) { return scalar(core::Json(v)); }
    bool number_unsigned(uint64_t v) { return scalar(core::Json(v)); }
    bool number_float(double v) { return scalar(core::Json(v)); }
    bool string(std::string_view v) {
        if (open_.size() > 1) {
            // Inside another program's member: straight into its text.
            if (open_.back().array) item_start(open_.back());
            core::append_json_string(value_, v);
            return true;
        }
        return scalar(core::Json(std::string(v)));
    }

    bool start_object() { return open(false); }
    bool start_array() { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string_view k) {
        Open& top = open_.back();
        if (!keys_[open_.size() - 1].add(k)) return false;
        if (open_.size() == 1) {
            key_ = k;
            return true;
        }
        item_start(top);
        core::append_json_string(value_, k);
        value_ += ": ";
        return true;
    }

    std::optional<BaseDocument> take() {
        if (!has_title_) return std::nullopt;
        return std::move(doc_);
    }

private:
    struct Open {
        bool array = false;
        size_t items = 0;
    };

    // Starts an item of the innermost open container below the member
    // level: the comma and the line break with its indentation.
    void item_start(Open& top) {
        if (top.items++ > 0) value_.push_back(',');
        value_.push_back('\n');
        value_.append((open_.size()) * 2, ' ');
    }

    bool scalar(core::Json value) {
        if (open_.empty()) return false;  // the top level is not an object
        if (open_.size() == 1) {
            if (is_known_member(key_)) return !read_member(doc_, key_, value, has_title_);
            std::string pretty;
            core::append_json_pretty(pretty, value, 1);
            doc_.extras.push_back({std::move(key_), std::move(pretty)});
            return true;
        }
        if (open_.back().array) item_start(open_.back());
        core::append_json_pretty(value_, value, 0);
        return true;
    }

    bool open(bool array) {
        if (open_.size() >= core::kDefaultJsonMaxDepth) return false;
        if (open_.empty()) {
            if (array || seen_root_) return false;
            seen_root_ = true;
        } else if (open_.size() == 1) {
            // Every known member takes a string, null or a boolean.
            if (is_known_member(key_)) return false;
            value_.clear();
            // Room for the largest member up front: a member of a large
            // file is written without copying itself over and over as it
            // grows. Pages never written are never touched.
            value_.reserve(member_capacity_);
        } else if (open_.back().array) {
            item_start(open_.back());
        }
        if (!open_.empty()) value_.push_back(array ? '[' : '{');
        open_.push_back({array, 0});
        if (keys_.size() < open_.size()) keys_.emplace_back();
        keys_[open_.size() - 1].clear();
        return true;
    }

    bool close() {
        Open top = open_.back();
        open_.pop_back();
        if (open_.empty()) return true;  // the document's own object
        if (top.items > 0) {
            value_.push_back('\n');
            value_.append(open_.size() * 2, ' ');
        }
        value_.push_back(top.array ? ']' : '}');
        if (open_.size() == 1) finish_member();
        return true;
    }

    void finish_member() {
        // A small member gives back the room kept for a large one.
        if (value_.capacity() > 2 * value_.size() + 4096) value_.shrink_to_fit();
        doc_.extras.push_back({std::move(key_), std::move(value_)});
        value_ = std::string();
    }

    BaseDocument doc_;
    bool has_title_ = false;
    bool seen_root_ = false;
    std::vector<Open> open_;
    std::vector<core::JsonObjectKeys> keys_;  // per open container (unused for arrays)
    std::string key_;                         // the member being read
    std::string value_;                       // the pretty text of a container member being read
    size_t member_capacity_ = 0;
};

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
    try {
        std::string out = core::write_json_pretty(object);
        out.resize(out.size() - 2);  // the final line break and brace
        for (const BaseExtraMember& member : extras) {
            // A known key never lands in `extras` through the reader; one put
            // there by hand must not write the member twice.
            if (is_known_member(member.key)) continue;
            out += ",\n  ";
            core::append_json_string(out, member.key);
            out += ": ";
            out += member.pretty_value;
        }
        out += "\n}";
        return out;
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
    {
        OnePassReader reader(text.size());
        try {
            if (core::scan_json_events(text, reader)) {
                if (auto doc = reader.take()) return std::move(*doc);
            }
        } catch (const std::exception&) {}
    }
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
