// The property edits the window offers on a note's front matter.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault {

namespace {

// Text typed by the user is stored as UTF-8 that YAML can hold, so the
// header can always be written back.
std::string valid_text(std::string_view text) {
    return core::is_valid_utf8(text) ? std::string(text) : core::to_valid_utf8(text);
}

// Compares after the repair to valid UTF-8, since that is the form the list holds. The match is
// exact, so "Work" and "work" can both be present.
void add_unique(std::vector<std::string>& list, std::string_view item) {
    if (item.empty()) return;
    std::string text = valid_text(item);
    if (std::find(list.begin(), list.end(), text) != list.end()) return;
    list.push_back(std::move(text));
}

// The item must be the text as stored: it is neither trimmed nor repaired before comparing.
void remove_all(std::vector<std::string>& list, std::string_view item) {
    std::erase_if(list, [&](const std::string& entry) { return entry == item; });
}

// Empty parts are passed on too: "a,,b" calls `fn` with "a", "" and "b". The callers here rely on
// `add_unique` to drop the empty ones.
template <typename Fn>
void for_each_comma_part(std::string_view text, Fn fn) {
    while (true) {
        size_t comma = text.find(',');
        fn(text.substr(0, comma));
        if (comma == std::string_view::npos) return;
        text.remove_prefix(comma + 1);
    }
}

// Shortest digits that read back as the same double, without an exponent: 1.5e3 shows as 1500.
// Infinities and NaN take their YAML spelling.
std::string decimal_text(double value) {
    if (!std::isfinite(value)) return core::format_yaml_float(value);
    char buffer[512];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return core::format_yaml_float(value);
    return std::string(buffer, ptr);
}

std::string display_text(const core::YamlValue& value) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, core::YamlNull>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return decimal_text(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else {
                // Lists and mappings show as YAML text, without the line break at its end; a
                // failed write shows as empty.
                auto written = core::write_yaml(value);
                return written ? std::string(core::trim(*written)) : std::string();
            }
        },
        value.data);
}

}  // namespace

// Blanks go first so that the "#" of " #work" is at the front to be stripped. A lone "#" leaves
// nothing and adds no tag.
void Frontmatter::add_tag(std::string_view tag) {
    std::string_view text = core::trim(tag);
    while (text.starts_with('#')) text.remove_prefix(1);
    add_unique(tags, text);
}

void Frontmatter::remove_tag(std::string_view tag) {
    remove_all(tags, tag);
}

void Frontmatter::add_alias(std::string_view alias) {
    add_unique(aliases, core::trim(alias));
}

void Frontmatter::remove_alias(std::string_view alias) {
    remove_all(aliases, alias);
}

// Routes a typed key to the field it belongs to. Title, tag and alias names match in any ASCII
// case; a title is replaced, while tags and aliases are added to those already there. Other keys
// go to `extra` and match exactly. A blank key changes nothing.
void Frontmatter::set_extra_prop(std::string_view key, std::string_view value) {
    std::string_view name = core::trim(key);
    if (name.empty()) return;
    if (core::ascii_iequals(name, "title")) {
        std::string_view text = core::trim(value);
        // A blank value removes the title instead of storing an empty one.
        if (text.empty()) {
            title.reset();
        } else {
            title = valid_text(text);
        }
    } else if (core::ascii_iequals(name, "tag") || core::ascii_iequals(name, "tags")) {
        for_each_comma_part(value, [&](std::string_view part) { add_tag(part); });
    } else if (core::ascii_iequals(name, "alias") || core::ascii_iequals(name, "aliases")) {
        for_each_comma_part(value, [&](std::string_view part) { add_alias(part); });
    } else {
        // A string: "2" is the text 2, never a number, unless it replaces
        // a number, which stays a number while the text reads as one.
        std::string_view trimmed = core::trim(value);
        core::YamlValue text(valid_text(trimmed));
        std::string stored_key = valid_text(name);
        for (auto& [k, v] : extra) {
            if (k == stored_key) {
                const bool was_number = std::holds_alternative<int64_t>(v.data) ||
                                        std::holds_alternative<double>(v.data);
                core::YamlValue number = core::resolve_plain_scalar(trimmed);
                const bool is_number = std::holds_alternative<int64_t>(number.data) ||
                                       std::holds_alternative<double>(number.data);
                // With 3 stored, "4" becomes the number 4 and "2.5" the number 2.5, but "four"
                // becomes text. With the text "3" stored, "4" stays text. Assigning in place keeps
                // the property's position.
                v = was_number && is_number ? std::move(number) : std::move(text);
                return;
            }
        }
        extra.emplace_back(std::move(stored_key), std::move(text));
    }
}

// The key must match exactly, case included, and a missing one is ignored. Only `extra` is
// searched, so the title, tags and aliases cannot be removed here.
void Frontmatter::remove_extra_prop(std::string_view key) {
    auto it = std::find_if(extra.begin(), extra.end(),
                           [&](const auto& entry) { return entry.first == key; });
    if (it != extra.end()) extra.erase(it);
}

// The pointer leads into `extra`; adding or removing a property can invalidate it.
const core::YamlValue* Frontmatter::find_extra(std::string_view key) const {
    for (const auto& [k, v] : extra) {
        if (k == key) return &v;
    }
    return nullptr;
}

// Only a text value counts: a number, list or null under "status" reads as no status, as does
// blank text. The view points into the stored string, so it must not be used after that property
// changes.
std::optional<std::string_view> Frontmatter::status_value() const {
    const core::YamlValue* value = find_extra("status");
    const std::string* text = value ? value->as_string() : nullptr;
    if (!text) return std::nullopt;
    std::string_view trimmed = core::trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::string> Frontmatter::cycle_status() {
    auto current = status_value();
    // A lowercase copy, so "Done" counts as done and the comparisons do not depend on the stored
    // string that is changed below.
    std::string lower = current ? core::to_lower(*current) : std::string();
    std::string next;
    if (lower == "todo") {
        next = "doing";
    } else if (lower == "doing" || lower == "in-progress" || lower == "in_progress") {
        next = "done";
    } else if (lower == "done") {
        remove_extra_prop("status");
        return std::nullopt;
    } else {
        next = "todo";
    }
    set_extra_prop("status", next);
    return next;
}

std::vector<std::pair<std::string, std::string>> Frontmatter::extra_display_pairs() const {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(extra.size());
    for (const auto& [key, value] : extra) pairs.emplace_back(key, display_text(value));
    // Sorts the copied pairs by byte value, so "Zeta" comes before "alpha"; `extra` keeps its own
    // order.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

}  // namespace ombrix::vault
