/*
 * Converts the split tree of panes and tabs to JSON and back. Writing walks the tree recursively
 * and gives up at the first text that is not valid UTF-8, so no partial layout comes out. Reading
 * first checks the nesting depth, then descends through groups, splits, panes and tabs, and the
 * first deviation refuses the whole layout. Both directions share one shape: records are objects,
 * and a choice between variants is either a bare name or an object with that name as its single
 * key. The names are spelled out separately in the writers and the readers, so a change to one
 * needs the same change in the other.
 */
#include "ombrix/workspace/layout_json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "ombrix/core/json_depth.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::workspace {

using core::Json;
using core::Result;

namespace {

// ---- writing ----

Result<Json> utf8_string(const std::string& text, std::string_view what) {
    // File names on POSIX systems may hold arbitrary bytes, so a path can fail here even though
    // the file exists. `what` names the offending part in the message.
    if (!core::is_valid_utf8(text)) {
        return core::fail(fmt::format("The {} of a tab is not valid UTF-8", what));
    }
    return Json(text);
}

// A kind with data becomes an object with one key, such as {"Note":{"path":"Sub/Note.md"}}, and a
// kind without data a bare string such as "Terminal". A new kind needs a branch here and one in
// `read_kind`.
Result<Json> kind_to_json(const ItemKind& kind) {
    auto with_path = [](const char* name, const fs::path& path) -> Result<Json> {
        auto text = utf8_string(path.native(), "path");
        if (!text) return std::unexpected(text.error());
        Json fields = Json::object();
        fields["path"] = std::move(*text);
        Json wrapper = Json::object();
        wrapper[name] = std::move(fields);
        return wrapper;
    };
    return std::visit(
        [&](const auto& v) -> Result<Json> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ItemKind::Note>) return with_path("Note", v.path);
            if constexpr (std::is_same_v<T, ItemKind::Canvas>) return with_path("Canvas", v.path);
            if constexpr (std::is_same_v<T, ItemKind::Drawing>) return with_path("Drawing", v.path);
            if constexpr (std::is_same_v<T, ItemKind::Base>) return with_path("Base", v.path);
            if constexpr (std::is_same_v<T, ItemKind::AiChat>) return Json("AiChat");
            if constexpr (std::is_same_v<T, ItemKind::Terminal>) return Json("Terminal");
            if constexpr (std::is_same_v<T, ItemKind::Settings>) return Json("Settings");
            if constexpr (std::is_same_v<T, ItemKind::GraphView>) {
                Json fields = Json::object();
                if (v.focal_note) {
                    auto text = utf8_string(*v.focal_note, "focal note");
                    if (!text) return std::unexpected(text.error());
                    fields["focal_note"] = std::move(*text);
                } else {
                    // No focal note is written as an explicit null. The reader treats null and a
                    // missing key alike.
                    fields["focal_note"] = nullptr;
                }
                Json wrapper = Json::object();
                wrapper["GraphView"] = std::move(fields);
                return wrapper;
            }
        },
        kind.value);
}

Result<Json> tab_to_json(const TabItem& tab) {
    auto title = utf8_string(tab.title, "title");
    if (!title) return std::unexpected(title.error());
    auto kind = kind_to_json(tab.kind);
    // `kind` already has the return type, so its error can be passed on as it is; `title` holds
    // the same type but is rebuilt from its error.
    if (!kind) return kind;
    Json out = Json::object();
    out["id"] = tab.id.to_string();
    out["title"] = std::move(*title);
    out["kind"] = std::move(*kind);
    out["is_dirty"] = tab.is_dirty;
    out["is_pinned"] = tab.is_pinned;
    return out;
}

Result<Json> group_to_json(const PaneGroup& group) {
    Json wrapper = Json::object();
    if (const Pane* pane = group.as_pane()) {
        Json items = Json::array();
        for (const TabItem& tab : pane->items) {
            auto item = tab_to_json(tab);
            // One tab that cannot be written fails the whole layout instead of being left out,
            // which would also shift the tabs that `active_index` counts.
            if (!item) return item;
            items.push_back(std::move(*item));
        }
        Json out = Json::object();
        out["id"] = pane->id.to_string();
        out["items"] = std::move(items);
        // Stored as an unsigned number because `read_pane` accepts no other kind.
        out["active_index"] = static_cast<uint64_t>(pane->active_index);
        wrapper["Pane"] = std::move(out);
        return wrapper;
    }
    // A group holds either a pane or a split, so the cast cannot yield null here. Both children
    // must be set: a default-made or moved-from split has null ones and must not reach this point.
    const Split& split = *group.as_split();
    auto first = group_to_json(*split.first);
    if (!first) return first;
    auto second = group_to_json(*split.second);
    if (!second) return second;
    Json out = Json::object();
    out["id"] = split.id.to_string();
    out["direction"] = split.direction == SplitDirection::Horizontal ? "Horizontal" : "Vertical";
    out["first"] = std::move(*first);
    out["second"] = std::move(*second);
    // Widening a float to double is exact, so narrowing it again on reading gives the same ratio.
    out["ratio"] = static_cast<double>(split.ratio);
    // Each split adds two levels of nesting, this wrapper and the fields inside it. That is what
    // ties the allowed split depth to the JSON depth limit.
    wrapper["Split"] = std::move(out);
    return wrapper;
}

// ---- reading ----

// The fields of a record given as an object (any order, unknown keys
// skipped) or as an array of exactly its values. `optional_mask` marks
// fields that may be missing from the object form.
template <size_t N>
Result<std::array<const Json*, N>> read_record(const Json& value, std::string_view record,
                                               const std::array<std::string_view, N>& names,
                                               uint32_t optional_mask = 0) {
    // The result points into `value`, which must outlive it. An entry stays null only when an
    // optional field is missing from the object form, so callers may dereference required fields
    // unchecked.
    std::array<const Json*, N> fields{};
    if (value.is_array()) {
        // The array form goes by position, so the order of `names` is part of the format. The
        // optional mask does not apply: even an optional value needs its place.
        if (value.size() != N) {
            return core::fail(fmt::format("invalid length {}, expected struct {} with {} elements",
                                          value.size(), record, N));
        }
        for (size_t i = 0; i < N; ++i) fields[i] = &value[i];
        return fields;
    }
    if (!value.is_object())
        return core::fail(fmt::format("invalid type, expected struct {}", record));
    for (size_t i = 0; i < N; ++i) {
        auto it = value.find(std::string(names[i]));
        if (it != value.end()) {
            fields[i] = &it.value();
        } else if (!(optional_mask & (1u << i))) {
            return core::fail(fmt::format("missing field `{}`", names[i]));
        }
    }
    return fields;
}

// A tagged value: a bare name (unit variants only) or an object holding
// exactly one name. Returns the name and the payload (null for a bare name).
struct Tagged {
    // A view into the JSON value the tag was read from, valid only as long as that value.
    std::string_view name;
    const Json* payload = nullptr;
};

Result<Tagged> read_tagged(const Json& value, std::string_view what) {
    if (value.is_string()) return Tagged{value.get_ref<const std::string&>(), nullptr};
    if (value.is_object()) {
        // An empty object names no variant and two keys would be ambiguous, so both are refused.
        if (value.size() != 1) {
            return core::fail(
                fmt::format("invalid type, expected {} as a map with a single key", what));
        }
        auto it = value.begin();
        return Tagged{it.key(), &it.value()};
    }
    return core::fail(fmt::format("invalid type, expected enum {}", what));
}

Result<void> expect_unit(const Tagged& tag) {
    // Accepts both "AiChat" and {"AiChat":null}. Any other payload, even an empty object, is
    // refused.
    if (tag.payload && !tag.payload->is_null()) {
        return core::fail(fmt::format("invalid type, expected unit variant `{}`", tag.name));
    }
    return {};
}

Result<Uuid> read_uuid(const Json* value) {
    if (!value->is_string()) return core::fail("invalid type, expected a UUID string");
    auto id = Uuid::parse(value->get_ref<const std::string&>());
    if (!id)
        return core::fail(fmt::format("invalid UUID \"{}\"", value->get_ref<const std::string&>()));
    return *id;
}

Result<bool> read_bool(const Json* value, std::string_view field) {
    if (!value->is_boolean())
        return core::fail(fmt::format("invalid type for `{}`, expected a boolean", field));
    return value->get<bool>();
}

Result<std::string> read_string(const Json* value, std::string_view field) {
    if (!value->is_string())
        return core::fail(fmt::format("invalid type for `{}`, expected a string", field));
    return value->get<std::string>();
}

Result<ItemKind> read_kind(const Json& value) {
    auto tag = read_tagged(value, "ItemKind");
    if (!tag) return std::unexpected(tag.error());
    // Shared by the four file kinds: checks that there is a payload, reads its single `path` field
    // and lets `make` wrap it. Both {"Note":{"path":"a.md"}} and {"Note":["a.md"]} give the same
    // tab kind, while a bare "Note" is refused.
    auto path_record = [&](auto make) -> Result<ItemKind> {
        if (!tag->payload) {
            return core::fail(fmt::format("invalid type, expected struct variant `{}`", tag->name));
        }
        auto fields = read_record<1>(*tag->payload, tag->name, {"path"});
        if (!fields) return std::unexpected(fields.error());
        auto path = read_string((*fields)[0], "path");
        if (!path) return std::unexpected(path.error());
        return make(fs::path(std::move(*path)));
    };
    const std::string_view name = tag->name;
    if (name == "Note")
        return path_record([](fs::path p) { return ItemKind(ItemKind::Note{std::move(p)}); });
    if (name == "Canvas")
        return path_record([](fs::path p) { return ItemKind(ItemKind::Canvas{std::move(p)}); });
    if (name == "Drawing")
        return path_record([](fs::path p) { return ItemKind(ItemKind::Drawing{std::move(p)}); });
    if (name == "Base")
        return path_record([](fs::path p) { return ItemKind(ItemKind::Base{std::move(p)}); });
    if (name == "AiChat" || name == "Terminal" || name == "Settings") {
        if (auto unit = expect_unit(*tag); !unit) return std::unexpected(unit.error());
        if (name == "AiChat") return ItemKind(ItemKind::AiChat{});
        if (name == "Terminal") return ItemKind(ItemKind::Terminal{});
        return ItemKind(ItemKind::Settings{});
    }
    if (name == "GraphView") {
        if (!tag->payload) return core::fail("invalid type, expected struct variant `GraphView`");
        // The field is optional, so {"GraphView":{}} and {"GraphView":{"focal_note":null}} both
        // mean no focal note. The array form needs its one value, so [null] works and [] does not.
        auto fields = read_record<1>(*tag->payload, "GraphView", {"focal_note"}, 0b1);
        if (!fields) return std::unexpected(fields.error());
        ItemKind::GraphView graph;
        if (const Json* focal = (*fields)[0]; focal && !focal->is_null()) {
            auto text = read_string(focal, "focal_note");
            if (!text) return std::unexpected(text.error());
            graph.focal_note = std::move(*text);
        }
        return ItemKind(std::move(graph));
    }
    // Names are compared exactly, so "note" ends up here as well.
    return core::fail(
        fmt::format("unknown variant `{}`, expected one of `Note`, `Canvas`, "
                    "`Drawing`, `Base`, `AiChat`, `Terminal`, `GraphView`, `Settings`",
                    name));
}

Result<TabItem> read_tab(const Json& value) {
    auto fields =
        read_record<5>(value, "TabItem", {"id", "title", "kind", "is_dirty", "is_pinned"});
    if (!fields) return std::unexpected(fields.error());
    auto& f = *fields;
    TabItem tab;
    auto id = read_uuid(f[0]);
    if (!id) return std::unexpected(id.error());
    tab.id = *id;
    auto title = read_string(f[1], "title");
    if (!title) return std::unexpected(title.error());
    tab.title = std::move(*title);
    auto kind = read_kind(*f[2]);
    if (!kind) return std::unexpected(kind.error());
    tab.kind = std::move(*kind);
    auto dirty = read_bool(f[3], "is_dirty");
    if (!dirty) return std::unexpected(dirty.error());
    tab.is_dirty = *dirty;
    auto pinned = read_bool(f[4], "is_pinned");
    if (!pinned) return std::unexpected(pinned.error());
    tab.is_pinned = *pinned;
    return tab;
}

Result<Pane> read_pane(const Json& value) {
    auto fields = read_record<3>(value, "Pane", {"id", "items", "active_index"});
    if (!fields) return std::unexpected(fields.error());
    auto& f = *fields;
    Pane pane;
    auto id = read_uuid(f[0]);
    if (!id) return std::unexpected(id.error());
    pane.id = *id;
    if (!f[1]->is_array()) return core::fail("invalid type for `items`, expected a sequence");
    for (const Json& item : *f[1]) {
        auto tab = read_tab(item);
        if (!tab) return std::unexpected(tab.error());
        pane.items.push_back(std::move(*tab));
    }
    // The type test comes first, so a negative or fractional number is refused before it is
    // converted. The limit matters only where `size_t` is narrower than 64 bits.
    if (!f[2]->is_number_unsigned() || f[2]->get<uint64_t>() > std::numeric_limits<size_t>::max()) {
        return core::fail("invalid type for `active_index`, expected a non-negative integer");
    }
    // The index is not compared with the number of tabs: a pane with two tabs and index 5 keeps
    // the 5, and `active_item` then gives null.
    pane.active_index = static_cast<size_t>(f[2]->get<uint64_t>());
    return pane;
}

Result<SplitDirection> read_direction(const Json& value) {
    auto tag = read_tagged(value, "SplitDirection");
    if (!tag) return std::unexpected(tag.error());
    // The name is tested before the payload, so an unknown direction is reported as such whatever
    // it carries.
    if (tag->name != "Horizontal" && tag->name != "Vertical") {
        return core::fail(
            fmt::format("unknown variant `{}`, expected `Horizontal` or `Vertical`", tag->name));
    }
    if (auto unit = expect_unit(*tag); !unit) return std::unexpected(unit.error());
    return tag->name == "Horizontal" ? SplitDirection::Horizontal : SplitDirection::Vertical;
}

// Groups contain splits and splits contain groups, so the two readers call each other and one must
// be declared first.
Result<PaneGroup> read_group(const Json& value);

Result<Split> read_split(const Json& value) {
    auto fields = read_record<5>(value, "Split", {"id", "direction", "first", "second", "ratio"});
    if (!fields) return std::unexpected(fields.error());
    auto& f = *fields;
    auto id = read_uuid(f[0]);
    if (!id) return std::unexpected(id.error());
    auto direction = read_direction(*f[1]);
    if (!direction) return std::unexpected(direction.error());
    auto first = read_group(*f[2]);
    if (!first) return std::unexpected(first.error());
    auto second = read_group(*f[3]);
    if (!second) return std::unexpected(second.error());
    if (!f[4]->is_number()) return core::fail("invalid type for `ratio`, expected a number");
    auto ratio = static_cast<float>(f[4]->get<double>());
    // A ratio outside the range the divider allows would draw a pane too
    // small to see or grab; it is brought back into range.
    if (std::isnan(ratio)) return core::fail("invalid value for `ratio`, expected a number");
    // For example, 0.05 becomes 0.15 and an integer 1 becomes 0.85, while 0.5 stays as it is.
    ratio = std::clamp(ratio, kMinSplitRatio, kMaxSplitRatio);
    return Split(*id, *direction, std::move(*first), std::move(*second), ratio);
}

Result<PaneGroup> read_group(const Json& value) {
    auto tag = read_tagged(value, "PaneGroup");
    if (!tag) return std::unexpected(tag.error());
    // Both variants carry data, so a bare name is refused here, whether it is known or not.
    if (!tag->payload) {
        return core::fail(fmt::format("invalid type, expected newtype variant `{}`", tag->name));
    }
    if (tag->name == "Pane") {
        auto pane = read_pane(*tag->payload);
        if (!pane) return std::unexpected(pane.error());
        return PaneGroup(std::move(*pane));
    }
    if (tag->name == "Split") {
        auto split = read_split(*tag->payload);
        if (!split) return std::unexpected(split.error());
        return PaneGroup(std::move(*split));
    }
    return core::fail(fmt::format("unknown variant `{}`, expected `Pane` or `Split`", tag->name));
}

}  // namespace

Result<Json> pane_layout_to_json(const PersistedPaneLayout& layout) {
    auto tree = group_to_json(layout.center_panes);
    if (!tree) return tree;
    Json out = Json::object();
    out["center_panes"] = std::move(*tree);
    // The id is written without checking that the tree has such a pane.
    out["active_pane_id"] = layout.active_pane_id.to_string();
    return out;
}

Result<PersistedPaneLayout> pane_layout_from_json(const Json& value) {
    // This must come before the readers, which recurse once per nested group and have no limit of
    // their own. Counting each object and array as a level, the outer record takes 1, each split
    // 2, and a pane with a file tab 6. So 59 splits give 1 + 118 + 6 = 125, which fits in 126,
    // while 60 give 127 and are refused.
    if (core::json_nesting_depth(value, kMaxLayoutJsonDepth) > kMaxLayoutJsonDepth) {
        return core::fail("Invalid pane layout: recursion limit exceeded");
    }
    auto fields = read_record<2>(value, "PersistedPaneLayout", {"center_panes", "active_pane_id"});
    if (!fields) return std::unexpected(std::move(fields.error()).context("Invalid pane layout"));
    auto tree = read_group(*(*fields)[0]);
    // The helpers report only the detail; the context that says a layout was being read is added
    // here, once, at the outermost call.
    if (!tree) return std::unexpected(std::move(tree.error()).context("Invalid pane layout"));
    auto active = read_uuid((*fields)[1]);
    if (!active) return std::unexpected(std::move(active.error()).context("Invalid pane layout"));
    return PersistedPaneLayout{std::move(*tree), *active};
}

}  // namespace ombrix::workspace
