#include "ui/dialogs/stats/vault_statistics.hpp"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/tasks.hpp"

namespace ombrix::app {

namespace {

// How a byte starts a character for word counting.
enum class ByteClass : uint8_t {
    Word,   // ASCII that is not white space, or a byte no White_Space starts with
    Space,  // ASCII white space
    Check,  // lead byte of every White_Space character above ASCII (U+0085,
            // U+00A0, U+1680, U+2000…U+205F, U+3000)
};

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (auto& c : classes) c = ByteClass::Word;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[static_cast<size_t>(c)] = ByteClass::Space;
    for (int c : {0xC2, 0xE1, 0xE2, 0xE3}) classes[static_cast<size_t>(c)] = ByteClass::Check;
    return classes;
}();

// The files of the tree in walk order (depth first, children in tree
// order), the order of the vault's list of cached notes.
template <typename Fn>
void for_each_tree_file(const vault::FileTreeNode& node, Fn& fn) {
    if (!node.is_folder()) return fn(node);
    for (const auto& child : node.children) for_each_tree_file(child, fn);
}

}  // namespace

size_t count_words(std::string_view body) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    const size_t size = body.size();
    size_t words = 0;
    bool after_space = true;  // the start counts as after white space
    size_t i = 0;
    // One character at `i`.
    auto step = [&] {
        bool space = false;
        switch (kByteClasses[bytes[i]]) {
            case ByteClass::Word:
                ++i;
                break;
            case ByteClass::Space:
                space = true;
                ++i;
                break;
            case ByteClass::Check: {
                size_t next = i;
                auto cp = core::decode_utf8(body, next);
                space = cp && core::is_white_space(*cp);
                // A broken sequence steps one byte; it cannot hide a space.
                i = cp ? next : i + 1;
                break;
            }
        }
        words += !space && after_space;
        after_space = space;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time while they hold no lead byte of a white-space
    // character above ASCII: a word starts at each byte that is not ASCII
    // white space and follows one that is.
    const __m128i space_byte = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4);
    const __m128i lead_c2 = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i lead_e1 = _mm_set1_epi8(static_cast<char>(0xE1));
    const __m128i two = _mm_set1_epi8(2);
    auto at_most = [](__m128i v, __m128i limit) {
        return _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
    };
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i leads =
            _mm_or_si128(_mm_cmpeq_epi8(v, lead_c2), at_most(_mm_sub_epi8(v, lead_e1), two));
        if (_mm_movemask_epi8(leads) != 0) {
            const size_t end = i + 16;
            while (i < end) step();
            continue;
        }
        const __m128i spaces =
            _mm_or_si128(_mm_cmpeq_epi8(v, space_byte), at_most(_mm_sub_epi8(v, tab), four));
        const auto space_bits = static_cast<unsigned>(_mm_movemask_epi8(spaces));
        const unsigned follows_space = (space_bits << 1) | (after_space ? 1u : 0u);
        words += static_cast<size_t>(std::popcount(~space_bits & follows_space & 0xFFFFu));
        after_space = (space_bits >> 15) != 0;
        i += 16;
    }
#endif
    while (i < size) step();
    return words;
}

std::vector<DiagnosticRow> diagnostic_rows(const VaultStatistics& s) {
    using Section = DiagnosticRow::Section;
    using Kind = DiagnosticRow::Kind;
    std::vector<DiagnosticRow> rows;
    auto add_section = [&](Section section, size_t items, size_t per_row) {
        rows.push_back({section, Kind::Title});
        if (items == 0) {
            rows.push_back({section, Kind::Empty});
            return;
        }
        for (size_t first = 0; first < items; first += per_row) {
            rows.push_back({section, Kind::Items, first, std::min(per_row, items - first)});
        }
    };
    add_section(Section::Unresolved, s.unresolved.size(), 1);
    add_section(Section::Orphans, s.orphan_notes.size(), kOrphansPerRow);
    add_section(Section::Tasks, s.open_tasks.size(), 1);
    return rows;
}

VaultStatistics compute_vault_statistics(vault::Vault& vault, const graph::GraphTopology& graph) {
    VaultStatistics s;
    // One walk over the tree; notes come from the vault's cache by position
    // in its walk-order list, with no lookup by path and no copy.
    const auto cached = vault.cached_notes_in_tree_order();
    size_t next_cached = 0;
    auto visit = [&](const vault::FileTreeNode& file) {
        switch (file.node_type) {
            case vault::NodeType::Markdown: {
                ++s.notes;
                const vault::TreeNoteEntry* hit = nullptr;
                for (size_t i = next_cached; i < cached->size(); ++i) {
                    if ((*cached)[i].node != &file) continue;
                    next_cached = i + 1;
                    if ((*cached)[i].entry) hit = &(*cached)[i];
                    break;
                }
                if (hit) {
                    s.words += count_words(hit->entry->body());
                } else if (auto entry =
                               vault.read_cached_note(file.path, vault::PathOrigin::Tree)) {
                    // An unreadable (or encrypted) note adds no words.
                    s.words += count_words(entry->body());
                }
                break;
            }
            case vault::NodeType::Canvas:
                ++s.canvases;
                break;
            case vault::NodeType::Drawing:
                ++s.drawings;
                break;
            case vault::NodeType::Base:
                ++s.bases;
                break;
            case vault::NodeType::Image:
                ++s.images;
                break;
            default:
                break;
        }
    };
    for_each_tree_file(vault.tree(), visit);
    s.links = graph.edge_count();
    s.orphan_notes = graph.orphan_notes();
    s.unresolved = graph.unresolved_links();
    s.open_tasks = vault::find_open_tasks(vault);
    if (s.open_tasks.size() > kMaxListedTasks) s.open_tasks.resize(kMaxListedTasks);
    s.orphan_attachments = vault.find_orphan_attachments();
    return s;
}

}  // namespace ombrix::app
