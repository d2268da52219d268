/*
 * Counts in how many notes each tag occurs and renames a tag through the whole vault. Counting
 * splits the notes into parts, gives each part its own hash table, then merges the tables into the
 * first and sorts the result. Renaming first tests each note's cached entry cheaply, reads in full
 * only those that may hold the tag, and writes back only text that really changed. Both treat
 * header tags with their hashes and outer blanks stripped, so "#work" and "work" are one tag.
 */
#include "ombrix/vault/tags.hpp"

#include <algorithm>
#include <cstring>
#include <cstdint>

#include "byte_finder.hpp"
#include "inline_tags.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/tag_text.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

// Tag counts over the whole vault: an open-addressing table keyed by the
// tag text. Each tag remembers the last note that counted it, so a tag
// repeated in one note counts once without a per-note set.
class TagCounter {
public:
    // The slot count starts as a power of two and only doubles, which lets "hash & (size - 1)"
    // stand in for a modulo.
    TagCounter() : slots_(1024, kEmpty) {}

    // Must be called before the tags of each note are added; without it, tags of two notes would
    // count as one note's.
    void start_note() { ++note_; }

    void add(std::string_view tag) {
        if (tag.empty()) return;
        Entry& e = find_or_add(tag, hash(tag));
        // Only the first sighting in the current note counts: a tag met three times in one note
        // raises its count by 1.
        if (e.last_note != note_) {
            e.last_note = note_;
            ++e.count;
        }
    }

    // Adds the counts of `other`, which counted other notes.
    void merge(const TagCounter& other) {
        // Counts are summed without looking at last_note, which is right only while no note was
        // counted by both tables. The stored hash is reused, so no tag is hashed again.
        for (const Entry& e : other.entries_) {
            Entry& mine = find_or_add(e.tag, e.hash);
            mine.count += e.count;
        }
    }

    // Moves the tags out of the table, so the counter must not be used afterwards.
    std::vector<TagCount> take() {
        std::vector<TagCount> out;
        out.reserve(entries_.size());
        for (auto& e : entries_) out.emplace_back(std::move(e.tag), e.count);
        return out;
    }

private:
    static constexpr uint32_t kEmpty = 0xffffffffU;
    // A value the note number does not reach, so a new entry is always counted by the add that
    // made it.
    static constexpr size_t kNoNote = ~size_t{0};

    struct Entry {
        std::string tag;
        uint64_t hash;
        size_t count;
        size_t last_note;
    };

    static uint64_t hash(std::string_view s) {
        uint64_t h = 0xcbf29ce484222325ULL;
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
        return h ^ (h >> 29);
    }

    // The entry of `tag`, added with no count when it is new.
    Entry& find_or_add(std::string_view tag, uint64_t h) {
        size_t mask = slots_.size() - 1;
        // Linear probing: from its home slot the search steps on, wrapping at the end, until it
        // meets the tag or an empty slot. Entries are not removed, so an empty slot proves the tag
        // is absent.
        for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
            uint32_t slot = slots_[i];
            if (slot == kEmpty) {
                slots_[i] = static_cast<uint32_t>(entries_.size());
                entries_.push_back(Entry{std::string(tag), h, 0, kNoNote});
                // Keeps the table at most half full, so a probe always finds an empty slot. With
                // 1024 slots the 513th tag doubles it to 2048. Growing rebuilds only the slots, so
                // the reference returned below stays valid.
                if (entries_.size() * 2 > slots_.size()) grow();
                return entries_.back();
            }
            Entry& e = entries_[slot];
            // The hashes are compared first, so tag text is rarely compared for a different tag.
            if (e.hash == h && e.tag == tag) return e;
        }
    }

    void grow() {
        std::vector<uint32_t> bigger(slots_.size() * 2, kEmpty);
        size_t mask = bigger.size() - 1;
        // The entries keep their places and only their indexes are spread again. No tag is
        // compared, as the entries are already distinct.
        for (uint32_t k = 0; k < entries_.size(); ++k) {
            size_t i = static_cast<size_t>(entries_[k].hash) & mask;
            while (bigger[i] != kEmpty) i = (i + 1) & mask;
            bigger[i] = k;
        }
        slots_.swap(bigger);
    }

    std::vector<uint32_t> slots_;
    std::vector<Entry> entries_;
    size_t note_ = 0;
};

// Replaces "#old" by "#new" where it starts a word and is not glued to a
// longer tag; nothing when no match changes.
std::optional<std::string> rename_in_body(std::string_view body, std::string_view old_pat,
                                          std::string_view new_pat) {
    std::string out;
    bool changed = false;
    size_t copied = 0;
    size_t pos = 0;
    while (true) {
        size_t at = body.find(old_pat, pos);
        if (at == std::string_view::npos) break;
        size_t end = at + old_pat.size();
        bool left = detail::is_space_before(body, at);
        bool right = end >= body.size();
        if (!right) {
            // Decoding a whole character, not a byte, lets a tag character of several bytes also
            // count as part of a longer tag. Renaming "#work" changes "#work" before a space but
            // leaves "#workshop" alone. Bytes that do not decode end the tag.
            size_t p = end;
            auto cp = core::decode_utf8(body, p);
            right = !cp || !detail::is_tag_char(*cp);
        }
        if (left && right) {
            // Text since the last replacement is copied only now. A rejected match leaves `copied`
            // where it was, so its text goes out with the next piece.
            out.append(body.substr(copied, at - copied));
            out.append(new_pat);
            copied = end;
            changed = true;
        }
        pos = end;
    }
    if (!changed) return std::nullopt;
    out.append(body.substr(copied));
    return out;
}

}  // namespace

std::vector<TagCount> collect_tag_counts(Vault& vault) {
    // Each part of the notes is counted on its own; a note lies in one part
    // only, so the counts add up.
    const detail::NoteParts parts(vault);
    std::vector<TagCounter> counters(parts.size());
    parts.run([&](size_t part) {
        // Each part touches only its own counter, so the parts need no lock between them.
        TagCounter& counter = counters[part];
        auto add = [&](std::string_view tag) { counter.add(tag); };
        parts.for_each_note(part, [&](const FileTreeNode&, const CachedNoteEntry& entry) {
            counter.start_note();
            // Ready-made terms give the tags without walking the text; otherwise header tags and
            // inline tags are gathered here.
            if (const NoteTerms* terms = entry.terms()) {
                terms->for_each_tag(add);
                return true;
            }
            for (const auto& tag : entry.frontmatter().tags)
                add(detail::strip_hashes(core::trim(tag)));
            detail::for_each_inline_tag(entry.body(), add);
            return true;
        });
    });
    TagCounter& counter = counters.front();
    // The first counter takes in the others. It exists even for an empty vault, because NoteParts
    // makes at least one part.
    for (size_t part = 1; part < counters.size(); ++part) counter.merge(counters[part]);
    std::vector<TagCount> out = counter.take();
    // Most used first, ties by tag text, so the order does not depend on how the notes were split.
    std::sort(out.begin(), out.end(), [](const TagCount& a, const TagCount& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    return out;
}

size_t rename_tag_across_vault(Vault& vault, std::string_view old_tag, std::string_view new_tag) {
    const std::string_view old_name = detail::strip_hashes(core::trim(old_tag));
    const std::string_view new_name = detail::strip_hashes(core::trim(new_tag));
    // An empty name would make the pattern a bare "#", and equal names would change nothing.
    if (old_name.empty() || new_name.empty() || old_name == new_name) return 0;
    const std::string old_pat = "#" + std::string(old_name);
    const std::string new_pat = "#" + std::string(new_name);
    const auto finder = detail::ByteFinder::exact(old_pat);
    auto is_old = [&](const std::string& tag) {
        return detail::strip_hashes(core::trim(tag)) == old_name;
    };

    size_t written = 0;
    for (const auto& ref : detail::markdown_notes(vault.tree())) {
        auto entry = detail::read_note_entry(vault, ref.path);
        if (!entry) continue;
        const auto& cached_tags = entry->frontmatter().tags;
        bool in_header = std::any_of(cached_tags.begin(), cached_tags.end(), is_old);
        // A quick filter: the body test may also pass for "#workshop" when renaming "#work", and
        // rename_in_body settles that later.
        if (!in_header && !finder.contains(entry->body())) continue;

        auto parts = vault.read_note_full(ref.path, PathOrigin::Tree);
        if (!parts) continue;
        bool changed = false;
        for (auto& tag : parts->frontmatter.tags) {
            if (is_old(tag)) {
                tag = new_name;
                changed = true;
            }
        }
        std::string body = std::move(parts->body);
        if (auto renamed = rename_in_body(body, old_pat, new_pat)) {
            body = std::move(*renamed);
            changed = true;
        }
        if (!changed) continue;
        // Only the tag lines of the header change; the user's other keys
        // and the blank lines before the body stay as written.
        auto header = rewrite_header(parts->header.value_or(""), parts->frontmatter);
        std::string content = header ? *header + body : std::move(body);
        // Leaves a file alone when the rebuilt text is the same as what it already holds.
        if (content == entry->raw()) continue;
        // Only successful writes are counted; a note that cannot be read or written is passed over
        // and the others still go on.
        if (vault.write_raw(ref.path, content, PathOrigin::Tree)) ++written;
    }
    return written;
}

std::string_view trim_to_tag(std::string_view word) {
    return detail::trim_to_tag(word);
}

}  // namespace ombrix::vault
