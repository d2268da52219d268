/*
 * Groups node ids by a 32-bit hash of the bare, case-folded file name, so spellings that differ
 * only in folder, extension or case share a group. New pairs go to an unsorted tail, which tidy()
 * merges into a sorted, duplicate-free list; lookups consult both. Unrelated names can share a
 * hash, so a group may hold more than one name.
 */
#include "ombrix/graph/name_groups.hpp"

#include <algorithm>
#include <string>

#include "ombrix/core/unicode.hpp"

namespace ombrix::graph {

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint32_t fold_hash(uint64_t h) {
    return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace

uint32_t NameGroups::key_of(std::string_view spelling) {
    if (const size_t slash = spelling.rfind('/'); slash != std::string_view::npos) {
        spelling.remove_prefix(slash + 1);
    }
    // Cuts at the first dot, not the last: "a/Plan.v2.md" is hashed as "plan".
    spelling = spelling.substr(0, spelling.find('.'));
    uint64_t h = kFnvOffset;
    bool ascii = true;
    for (char c : spelling) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    }
    if (ascii) return fold_hash(h);
    // Lower-casing a whole spelling makes a final sigma of the part kept
    // here a plain one when a '.' and more letters follow: both are one.
    std::string lowered = core::to_lower(spelling);
    for (size_t at = lowered.find("\xCF\x82"); at != std::string::npos;
         at = lowered.find("\xCF\x82", at + 2)) {
        lowered[at + 1] = '\x83';
    }
    // Starts over, since the loop above may have hashed some leading ASCII bytes.
    h = kFnvOffset;
    for (char c : lowered) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return fold_hash(h);
}

void NameGroups::clear() {
    sorted_.clear();
    recent_.clear();
}

void NameGroups::add(uint32_t group, uint32_t id) {
    // The group fills the high half, so sorting puts a group's ids side by side, ordered by id.
    // Repeats are accepted here.
    recent_.push_back(static_cast<uint64_t>(group) << 32 | id);
}

bool NameGroups::contains(uint32_t group, uint32_t id) const {
    const uint64_t entry = static_cast<uint64_t>(group) << 32 | id;
    auto it = lower_bound(entry);
    if (it != sorted_.end() && *it == entry) return true;
    return std::find(recent_.begin(), recent_.end(), entry) != recent_.end();
}

void NameGroups::tidy() {
    // Merging waits for 64 new entries and a sixteenth of the sorted ones: with 3200 sorted, it
    // takes 200.
    if (recent_.size() < 64 || recent_.size() * 16 < sorted_.size()) return;
    std::sort(recent_.begin(), recent_.end());
    // Kept as an index because the insert may reallocate and invalidate iterators.
    const size_t middle = sorted_.size();
    sorted_.insert(sorted_.end(), recent_.begin(), recent_.end());
    std::inplace_merge(sorted_.begin(), sorted_.begin() + static_cast<ptrdiff_t>(middle),
                       sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
    recent_.clear();
    recent_.shrink_to_fit();
}

std::vector<uint64_t>::const_iterator NameGroups::lower_bound(uint64_t value) const {
    return std::lower_bound(sorted_.begin(), sorted_.end(), value);
}

}  // namespace ombrix::graph
