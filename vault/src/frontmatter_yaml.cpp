// Reading a header's YAML into a Frontmatter and writing it back.
#include <fmt/format.h>

#include <string>

#include "frontmatter_yaml.hpp"
#include "ombrix/core/position_index.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault {

namespace {

using core::YamlNode;

// An explicit string tag says nothing a plain scalar here does not already mean, so all three
// forms are taken alike; `!!int` or a custom tag is not.
bool is_string_tag(std::string_view tag) {
    return tag.empty() || tag == "!" || tag == "!!str";
}

// The text of a scalar, where front matter takes it as it stands; null for
// collections and for scalars under any other tag (a title "!Thing x" is
// refused rather than losing its tag when the header is written back).
std::string* plain_text(YamlNode& node) {
    // The pointer leads into the node, so callers can move the text out instead of copying it.
    // Only kind and tag are checked: an untagged `title: 2024` passes as text.
    return node.is_scalar() && is_string_tag(node.tag) ? &node.text : nullptr;
}

core::Result<std::optional<std::string>> read_title(YamlNode& node) {
    // Tested before plain_text, which looks only at kind and tag and would hand an unquoted null
    // back as a title.
    if (node.is_plain_null()) return std::optional<std::string>();
    std::string* text = plain_text(node);
    if (!text) return core::fail(core::ErrorKind::Invalid, "\"title\" must be a text scalar");
    return std::optional<std::string>(std::move(*text));
}

core::Result<std::vector<std::string>> read_list(YamlNode& node, std::string_view key) {
    std::vector<std::string> items;
    if (node.is_plain_empty()) return items;
    if (node.kind != YamlNode::Kind::Sequence ||
        !(node.tag.empty() || node.tag == "!" || node.tag == "!!seq")) {
        return core::fail(core::ErrorKind::Invalid, fmt::format("\"{}\" must be a sequence", key));
    }
    items.reserve(node.children.size());
    for (auto& child : node.children) {
        std::string* text = plain_text(child);
        if (!text)
            return core::fail(core::ErrorKind::Invalid,
                              fmt::format("Every item of \"{}\" must be a text scalar", key));
        // Order and repeated items are kept as written. The child node's text is moved from after
        // this.
        items.push_back(std::move(*text));
    }
    return items;
}

// Free properties with an index once there are enough of them that a
// linear search would hurt. The list gets room for `most` entries up front.
class ExtraBuilder {
public:
    // Holds a reference to `extra`, which must outlive the builder and be changed through it
    // alone, or the indexed positions go stale.
    ExtraBuilder(std::vector<std::pair<std::string, core::YamlValue>>& extra, size_t most)
        : extra_(extra), most_(most) {
        extra_.reserve(most);
    }

    // A repeated key takes the new value but keeps its first place: putting a=1, b=2, a=3 leaves
    // a=3, b=2.
    void put(std::string key, core::YamlValue value) {
        if (auto* slot = find(key)) {
            *slot = std::move(value);
            return;
        }
        extra_.emplace_back(std::move(key), std::move(value));
        // Has to follow every append, because from 16 entries on find() asks the index alone. The
        // 16th entry brings in positions 0 to 15 at once, each later one just itself.
        if (extra_.size() >= kIndexFrom) index_new_entries();
    }

private:
    static constexpr size_t kIndexFrom = 16;

    core::YamlValue* find(std::string_view key) {
        if (extra_.size() < kIndexFrom) {
            for (auto& [k, v] : extra_) {
                if (k == key) return &v;
            }
            return nullptr;
        }
        // The index deals in positions; the callback supplies the key stored at a position for
        // comparison.
        const size_t at = index_.find(key, [&](size_t k) { return extra_[k].first; });
        return at == core::PositionIndex::npos ? nullptr : &extra_[at].second;
    }

    // Keys are unique, so the index holds exactly the first `indexed_`
    // entries.
    void index_new_entries() {
        if (indexed_ == 0) index_.reserve(most_);
        for (; indexed_ < extra_.size(); ++indexed_)
            index_.insert(extra_[indexed_].first, indexed_);
    }

    std::vector<std::pair<std::string, core::YamlValue>>& extra_;
    size_t most_;
    core::PositionIndex index_;  // over the keys of `extra_`
    size_t indexed_ = 0;
};

}  // namespace

// Goes over the mapping twice, first counting free keys, then moving keys and values out of the
// node tree. The first error ends the read, so no partly filled Frontmatter is returned.
core::Result<Frontmatter> detail::read_frontmatter_yaml(std::string_view yaml) {
    auto root = core::parse_yaml_node(yaml);
    if (!root)
        return core::fail(std::move(root.error()).context("The front matter is not valid YAML"));
    if (root->kind != YamlNode::Kind::Mapping ||
        !(root->tag.empty() || root->tag == "!" || root->tag == "!!map")) {
        return core::fail(core::ErrorKind::Invalid, "The front matter is not a mapping");
    }
    Frontmatter fm;
    size_t free_keys = 0;
    // Children alternate between key and value: pair i sits at 2 * i and 2 * i + 1. This pass must
    // not move the keys, as the next one reads them again. A key that is no text scalar adds
    // nothing here and is refused below.
    for (size_t i = 0; i < root->mapping_size(); ++i) {
        const std::string* key = plain_text(root->children[2 * i]);
        free_keys += key && *key != "title" && *key != "aliases" && *key != "tags";
    }
    ExtraBuilder extra(fm.extra, free_keys);
    bool seen_title = false, seen_aliases = false, seen_tags = false;
    for (size_t i = 0; i < root->mapping_size(); ++i) {
        std::string* key = plain_text(root->children[2 * i]);
        if (!key)
            return core::fail(core::ErrorKind::Invalid, "Front matter keys must be text scalars");
        YamlNode& value = root->children[2 * i + 1];
        if (*key == "title") {
            // The flag, not the stored title, detects the repeat, so a second title is refused
            // even when the first was null.
            if (std::exchange(seen_title, true))
                return core::fail(core::ErrorKind::Invalid, "\"title\" is given twice");
            auto title = read_title(value);
            if (!title) return core::fail(std::move(title.error()));
            fm.title = std::move(*title);
        } else if (*key == "aliases" || *key == "tags") {
            bool& seen = *key == "tags" ? seen_tags : seen_aliases;
            if (std::exchange(seen, true))
                return core::fail(core::ErrorKind::Invalid,
                                  fmt::format("\"{}\" is given twice", *key));
            auto list = read_list(value, *key);
            if (!list) return core::fail(std::move(list.error()));
            (*key == "tags" ? fm.tags : fm.aliases) = std::move(*list);
        } else {
            auto resolved = core::to_yaml_value(value);
            if (!resolved) {
                return core::fail(std::move(resolved.error())
                                      .context(fmt::format("In the property \"{}\"", *key)));
            }
            // The key is moved only now, since the error message above still needs it.
            extra.put(std::move(*key), std::move(*resolved));
        }
    }
    return fm;
}

// Title, aliases and tags are written even when unset or empty, as null or an empty sequence,
// followed by the free properties in their stored order.
core::Result<std::string> Frontmatter::to_yaml() const {
    auto text_list = [](const std::vector<std::string>& items) {
        core::YamlSequence seq;
        seq.reserve(items.size());
        for (const auto& item : items) seq.emplace_back(item);
        return seq;
    };
    core::YamlMapping root;
    root.reserve(3 + extra.size());
    root.emplace_back(std::string("title"),
                      title ? core::YamlValue(*title) : core::YamlValue(core::YamlNull{}));
    root.emplace_back(std::string("aliases"), text_list(aliases));
    root.emplace_back(std::string("tags"), text_list(tags));
    for (const auto& [key, value] : extra) root.emplace_back(key, value);
    return core::write_yaml(root);
}

}  // namespace ombrix::vault
