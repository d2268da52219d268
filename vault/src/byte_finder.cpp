/*
 * Finds byte patterns and possible tag starts in UTF-8 text, many positions at a time where the
 * processor allows it. ByteFinder keeps the pattern with folded letters in lower case beside a
 * mask of case bits, and find hands both to a Scan, which runs an AVX2 loop, an SSE2 loop and a
 * bytewise tail. The stages share one position that moves forward, so they must run in this order,
 * and the first hit ends the search. find_tag_hash goes through the same stages with its own byte
 * tests.
 */
#include "byte_finder.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// AVX2 code is enabled per function through the target attribute, so the file needs no AVX2 build
// flag; cpu_has_avx2 has to be asked before such a function is called.
#define OMBRIX_HAVE_AVX2_DISPATCH 1
#endif

namespace ombrix::vault::detail {

namespace {

bool is_ascii_letter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes of U+0130 (C4 B0) and U+212A (E2 84 AA).
inline bool special_at(const unsigned char* s, size_t pos, size_t size) {
    // Reads s[pos] unchecked, so pos must be below size. A character cut off by the end of the
    // text counts as absent.
    if (s[pos] == 0xC4) return pos + 1 < size && s[pos + 1] == 0xB0;
    if (s[pos] == 0xE2) return pos + 2 < size && s[pos + 1] == 0x84 && s[pos + 2] == 0xAA;
    return false;
}

// State of one search. It borrows the finder and the text, so it must not outlive the call that
// builds it.
struct Scan {
    const ByteFinder& finder;
    const unsigned char* s;
    size_t size;
    size_t n;
    unsigned char first, first_mask, last, last_mask;
    bool watch;

    // Candidate bits for 16 (or 32) positions starting at i are checked in
    // order; returns the first real hit.
    inline std::optional<ByteFinder::Hit> check_bits(size_t i, unsigned m, unsigned sm) const {
        // Both masks are walked together from the lowest bit, so the earliest position wins: with
        // m 0b1000 and sm 0b0010, i + 1 is tried before i + 3. At the same position the special
        // character goes first.
        unsigned all = m | sm;
        while (all != 0) {
            unsigned j = static_cast<unsigned>(__builtin_ctz(all));
            size_t p = i + j;
            // The vector test compared just two bytes, so E2 84 with a different third byte is
            // dropped here.
            if (((sm >> j) & 1U) != 0 && special_at(s, p, size)) return ByteFinder::Hit{p, true};
            if (((m >> j) & 1U) != 0 && p + n <= size && finder.matches_at(s + p)) {
                return ByteFinder::Hit{p, false};
            }
            all &= all - 1;
        }
        return std::nullopt;
    }

    std::optional<ByteFinder::Hit> tail(size_t i) const {
        // Runs to the end of the text rather than to the last place the pattern fits, because a
        // special character may still start there.
        for (; i < size; ++i) {
            if (watch && special_at(s, i, size)) return ByteFinder::Hit{i, true};
            if (i + n <= size && (s[i] | first_mask) == first && finder.matches_at(s + i)) {
                return ByteFinder::Hit{i, false};
            }
        }
        return std::nullopt;
    }

#if defined(__SSE2__)
    std::optional<ByteFinder::Hit> run_sse2(size_t& i) const {
        const __m128i f = _mm_set1_epi8(static_cast<char>(first));
        const __m128i fm = _mm_set1_epi8(static_cast<char>(first_mask));
        const __m128i l = _mm_set1_epi8(static_cast<char>(last));
        const __m128i lm = _mm_set1_epi8(static_cast<char>(last_mask));
        const __m128i c4 = _mm_set1_epi8(static_cast<char>(0xC4));
        const __m128i b0 = _mm_set1_epi8(static_cast<char>(0xB0));
        const __m128i e2 = _mm_set1_epi8(static_cast<char>(0xE2));
        const __m128i x84 = _mm_set1_epi8(static_cast<char>(0x84));
        // Bytes needed from i on: the load at i + n - 1 ends n + 15 bytes on, and the one at i + 1
        // ends 17 bytes on, which is more when n is 1. With n = 5 that is 20, so in a text of 100
        // bytes the last block starts at 80 or before.
        const size_t reach = (n > 2 ? n - 1 : 1) + 16;
        while (i + reach <= size) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
            // Byte j of b is where a match starting at i + j would end, so a position survives
            // when both ends of the pattern fit; matches_at then checks the middle.
            __m128i eq = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fm), f),
                                       _mm_cmpeq_epi8(_mm_or_si128(b, lm), l));
            unsigned m = static_cast<unsigned>(_mm_movemask_epi8(eq));
            unsigned sm = 0;
            if (watch) {
                __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
                __m128i sp =
                    _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(a, c4), _mm_cmpeq_epi8(a1, b0)),
                                 _mm_and_si128(_mm_cmpeq_epi8(a, e2), _mm_cmpeq_epi8(a1, x84)));
                sm = static_cast<unsigned>(_mm_movemask_epi8(sp));
            }
            if ((m | sm) != 0) {
                if (auto hit = check_bits(i, m, sm)) return hit;
            }
            i += 16;
        }
        return std::nullopt;
    }
#endif

#if defined(OMBRIX_HAVE_AVX2_DISPATCH)
    __attribute__((target("avx2"))) std::optional<ByteFinder::Hit> run_avx2(size_t& i) const {
        const __m256i f = _mm256_set1_epi8(static_cast<char>(first));
        const __m256i fm = _mm256_set1_epi8(static_cast<char>(first_mask));
        const __m256i l = _mm256_set1_epi8(static_cast<char>(last));
        const __m256i lm = _mm256_set1_epi8(static_cast<char>(last_mask));
        const __m256i c4 = _mm256_set1_epi8(static_cast<char>(0xC4));
        const __m256i b0 = _mm256_set1_epi8(static_cast<char>(0xB0));
        const __m256i e2 = _mm256_set1_epi8(static_cast<char>(0xE2));
        const __m256i x84 = _mm256_set1_epi8(static_cast<char>(0x84));
        // The same bound for 32-byte loads: 36 bytes for n = 5. A shorter rest is left to the
        // narrower loop.
        const size_t reach = (n > 2 ? n - 1 : 1) + 32;
        while (i + reach <= size) {
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 1));
            __m256i eq = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, fm), f),
                                          _mm256_cmpeq_epi8(_mm256_or_si256(b, lm), l));
            unsigned m = static_cast<unsigned>(_mm256_movemask_epi8(eq));
            unsigned sm = 0;
            if (watch) {
                __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
                __m256i sp = _mm256_or_si256(
                    _mm256_and_si256(_mm256_cmpeq_epi8(a, c4), _mm256_cmpeq_epi8(a1, b0)),
                    _mm256_and_si256(_mm256_cmpeq_epi8(a, e2), _mm256_cmpeq_epi8(a1, x84)));
                sm = static_cast<unsigned>(_mm256_movemask_epi8(sp));
            }
            if ((m | sm) != 0) {
                if (auto hit = check_bits(i, m, sm)) return hit;
            }
            i += 32;
        }
        return std::nullopt;
    }
#endif
};

#if defined(OMBRIX_HAVE_AVX2_DISPATCH)
bool cpu_has_avx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

namespace {

inline bool ascii_space(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

inline bool tag_hash_at(const unsigned char* s, size_t pos, size_t size) {
    // A # as the last byte is refused, since nothing follows it. At the start of "##b" the first #
    // is accepted, as just white space after it would rule it out.
    if (s[pos] != '#') return false;
    if (pos + 1 >= size || ascii_space(s[pos + 1])) return false;
    return pos == 0 || ascii_space(s[pos - 1]) || s[pos - 1] >= 0x80;
}

#if defined(__SSE2__)
// Bit j set when byte j of `v` is ASCII white space.
inline unsigned space_mask_sse2(__m128i v) {
    __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
    // The range test uses an unsigned minimum: after subtracting 9, only 0 to 4 equal their own
    // minimum with 4. 0x0D gives 4 and passes, 0x0E gives 5 and fails, and 0x08 wraps to 0xFF and
    // fails.
    __m128i off = _mm_sub_epi8(v, _mm_set1_epi8(0x09));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(off, _mm_set1_epi8(4)), off);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, low)));
}
#endif

#if defined(OMBRIX_HAVE_AVX2_DISPATCH)
__attribute__((target("avx2"))) inline unsigned space_mask_avx2(__m256i v) {
    __m256i blank = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '));
    __m256i off = _mm256_sub_epi8(v, _mm256_set1_epi8(0x09));
    __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(off, _mm256_set1_epi8(4)), off);
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(blank, low)));
}

// Needs i to be at least 1, because it loads from i - 1 to see the byte before each position. On
// npos, i is the first position not yet checked.
__attribute__((target("avx2"))) size_t tag_hash_avx2(const unsigned char* s, size_t size,
                                                     size_t& i) {
    const __m256i hash = _mm256_set1_epi8('#');
    while (i + 33 <= size) {
        __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        unsigned hashes = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(cur, hash)));
        if (hashes != 0) {
            __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i - 1));
            __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
            // movemask takes the top bit of each byte, which is set from 0x80 up, so a non-ASCII
            // byte before the # counts like white space.
            unsigned before =
                space_mask_avx2(prev) | static_cast<unsigned>(_mm256_movemask_epi8(prev));
            unsigned m = hashes & before & ~space_mask_avx2(next);
            if (m != 0) return i + static_cast<unsigned>(__builtin_ctz(m));
        }
        i += 32;
    }
    return std::string_view::npos;
}
#endif

}  // namespace

size_t find_tag_hash(std::string_view text, size_t from) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = from;
    // Position 0 has no byte before it, so it is tested alone and the vector loops start at 1 or
    // later. A later start still looks at the byte before it, so a search can resume inside a
    // text.
    if (i < size && i == 0) {
        if (tag_hash_at(s, 0, size)) return 0;
        i = 1;
    }
#if defined(OMBRIX_HAVE_AVX2_DISPATCH)
    if (cpu_has_avx2()) {
        if (size_t hit = tag_hash_avx2(s, size, i); hit != std::string_view::npos) return hit;
    }
#endif
#if defined(__SSE2__)
    const __m128i hash = _mm_set1_epi8('#');
    // After the AVX2 loop at most 32 bytes remain, so this then runs at most once.
    while (i + 17 <= size) {
        __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        unsigned hashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(cur, hash)));
        if (hashes != 0) {
            __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1));
            __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
            unsigned before =
                space_mask_sse2(prev) | static_cast<unsigned>(_mm_movemask_epi8(prev));
            unsigned m = hashes & before & ~space_mask_sse2(next);
            if (m != 0) return i + static_cast<unsigned>(__builtin_ctz(m));
        }
        i += 16;
    }
#endif
    for (; i < size; ++i) {
        if (tag_hash_at(s, i, size)) return i;
    }
    return std::string_view::npos;
}

bool special_case_char_at(std::string_view text, size_t pos) {
    if (pos >= text.size()) return false;
    return special_at(reinterpret_cast<const unsigned char*>(text.data()), pos, text.size());
}

ByteFinder ByteFinder::exact(std::string_view pattern) {
    ByteFinder f;
    f.pattern_.assign(pattern);
    // Zero masks leave text bytes unchanged, and any_fold_ stays false, so matches_at can use
    // memcmp.
    f.masks_.assign(pattern.size(), '\0');
    return f;
}

ByteFinder ByteFinder::ascii_fold(std::string_view pattern) {
    ByteFinder f;
    f.pattern_.assign(pattern);
    f.masks_.assign(pattern.size(), '\0');
    for (size_t i = 0; i < pattern.size(); ++i) {
        auto c = static_cast<unsigned char>(pattern[i]);
        if (is_ascii_letter(c)) {
            // The two cases of an ASCII letter differ only in bit 0x20, so K (0x4B) and k (0x6B)
            // both compare as 0x6B. Other bytes get no mask, as it would also merge pairs such as
            // [ and {.
            f.pattern_[i] = static_cast<char>(c | 0x20);
            f.masks_[i] = 0x20;
            f.any_fold_ = true;
        }
    }
    return f;
}

// Reads as many bytes as the pattern has, without a check, so the caller must make sure they are
// there.
bool ByteFinder::matches_at(const unsigned char* s) const {
    const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
    if (!any_fold_) return std::memcmp(s, p, pattern_.size()) == 0;
    const auto* m = reinterpret_cast<const unsigned char*>(masks_.data());
    for (size_t k = 0; k < pattern_.size(); ++k) {
        if ((s[k] | m[k]) != p[k]) return false;
    }
    return true;
}

std::optional<ByteFinder::Hit> ByteFinder::find(std::string_view text, size_t from) const {
    const size_t size = text.size();
    if (from > size) return std::nullopt;
    const size_t n = pattern_.size();
    // Has to come before front and back are called below, which need a non-empty pattern.
    if (n == 0) return Hit{from, false};
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    // Without special characters to watch, a text shorter than the pattern
    // holds nothing.
    if (!watch_special_ && size - from < n) return std::nullopt;
    Scan scan{*this,
              s,
              size,
              n,
              static_cast<unsigned char>(pattern_.front()),
              static_cast<unsigned char>(masks_.front()),
              static_cast<unsigned char>(pattern_.back()),
              static_cast<unsigned char>(masks_.back()),
              watch_special_};
    size_t i = from;
#if defined(OMBRIX_HAVE_AVX2_DISPATCH)
    if (cpu_has_avx2()) {
        if (auto hit = scan.run_avx2(i)) return hit;
    }
#endif
#if defined(__SSE2__)
    if (auto hit = scan.run_sse2(i)) return hit;
#endif
    // Covers what is too short for a vector block, and the whole search when no vector loop is
    // compiled in.
    return scan.tail(i);
}

}  // namespace ombrix::vault::detail
