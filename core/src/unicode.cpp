/*
 * Handles UTF-8 text: strict decoding and validation, repair, case mapping, trimming, and the
 * search for character and grapheme boundaries. Positions are byte offsets throughout. The forward
 * decoder is the base for repair, trimming and decoding backwards, while validation runs its own
 * table-driven automaton that accepts the same sequences. Plain ASCII mostly takes short paths,
 * and ICU answers for the rest. Case mapping repairs its input before ICU sees it; the grapheme
 * functions build a break iterator for the call when their ASCII shortcut does not apply.
 */
#include "ombrix/core/unicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ombrix::core {

// Judges by the bit pattern of the lead byte alone, so C0 gives 2 although decode_utf8 refuses it.
// A continuation byte or F8 and up gives 1, so the result is never zero and a caller stepping by
// it moves on.
size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Moves `i` past the character on success and leaves it alone on failure, so the caller decides
// how to go on after a bad byte. The end of the text also gives nullopt. Example: E2 82 AC starts
// with cp = 2, becomes 0x82 after the second byte and 0x20AC after the third, and `i` grows by 3.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& i) {
    if (i >= text.size()) return std::nullopt;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t len;
    char32_t cp;
    // C0 and C1 are left out because they could only spell values below 0x80 in two bytes. That is
    // why the overlong test further down covers just lengths 3 and 4.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > text.size()) return std::nullopt;
    for (size_t k = 1; k < len; ++k) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    i += len;
    return cp;
}

// Steps back over continuation bytes, four bytes at most in all, and decodes forwards from there.
// `end` moves to the start of the character only on success.
std::optional<char32_t> decode_utf8_before(std::string_view text, size_t& end) {
    if (end == 0 || end > text.size()) return std::nullopt;
    size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    size_t i = start;
    auto cp = decode_utf8(text, i);
    // The character must reach exactly to `end`. For the letter a followed by a stray 80, decoding
    // from the a stops one byte short, so the result is nullopt and not a.
    if (!cp || i != end) return std::nullopt;
    end = start;
    return cp;
}

// Expects a code point that is no surrogate and not above U+10FFFF; nothing here checks it, and
// decode_utf8 would refuse the bytes written for such a value.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// UTF-8 validation as a finite automaton whose whole transition function
// for one byte fits in 64 bits: each state is a bit offset (a multiple of 6)
// and the row of a byte holds, at each state's offset, the next state. One
// step is then a table load and a shift, with no branch on the byte.
enum Utf8State : uint64_t {
    kUtf8Accept = 0,
    kUtf8Error = 6,
    kUtf8Tail1 = 12,    // one continuation byte left
    kUtf8Tail2 = 18,    // two left
    kUtf8Tail3 = 24,    // three left
    kUtf8AfterE0 = 30,  // A0..BF next (no overlong 3-byte forms)
    kUtf8AfterED = 36,  // 80..9F next (no surrogates)
    kUtf8AfterF0 = 42,  // 90..BF next (no overlong 4-byte forms)
    kUtf8AfterF4 = 48,  // 80..8F next (nothing past U+10FFFF)
};

constexpr uint64_t utf8_next_state(uint64_t state, unsigned byte) {
    auto in = [byte](unsigned lo, unsigned hi) { return byte >= lo && byte <= hi; };
    switch (state) {
        case kUtf8Accept:
            if (byte < 0x80) return kUtf8Accept;
            if (in(0xC2, 0xDF)) return kUtf8Tail1;
            if (byte == 0xE0) return kUtf8AfterE0;
            // ED lies inside the E1..EF range tested next, so it has to be picked out first or
            // surrogates would pass.
            if (byte == 0xED) return kUtf8AfterED;
            if (in(0xE1, 0xEF)) return kUtf8Tail2;
            if (byte == 0xF0) return kUtf8AfterF0;
            if (byte == 0xF4) return kUtf8AfterF4;
            if (in(0xF1, 0xF3)) return kUtf8Tail3;
            // Continuation bytes with no lead, C0, C1, and F5 and up.
            return kUtf8Error;
        case kUtf8Tail1:
            return in(0x80, 0xBF) ? kUtf8Accept : kUtf8Error;
        case kUtf8Tail2:
            return in(0x80, 0xBF) ? kUtf8Tail1 : kUtf8Error;
        case kUtf8Tail3:
            return in(0x80, 0xBF) ? kUtf8Tail2 : kUtf8Error;
        case kUtf8AfterE0:
            return in(0xA0, 0xBF) ? kUtf8Tail1 : kUtf8Error;
        case kUtf8AfterED:
            return in(0x80, 0x9F) ? kUtf8Tail1 : kUtf8Error;
        case kUtf8AfterF0:
            return in(0x90, 0xBF) ? kUtf8Tail2 : kUtf8Error;
        case kUtf8AfterF4:
            return in(0x80, 0x8F) ? kUtf8Tail2 : kUtf8Error;
        default:
            return kUtf8Error;
    }
}

// Nine states of six bits take 54 bits of each row, and the largest state, 48, fits in six bits.
// Example: for C3 A9, the row of C3 holds 12 at offset 0, so the state becomes kUtf8Tail1; the row
// of A9 shifted right by 12 then has 0 in its low six bits, which is accept.
constexpr std::array<uint64_t, 256> kUtf8Rows = [] {
    std::array<uint64_t, 256> rows{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (uint64_t state = 0; state <= kUtf8AfterF4; state += 6) {
            rows[byte] |= utf8_next_state(state, byte) << state;
        }
    }
    return rows;
}();

bool ascii_block(const unsigned char* p) {
    uint64_t a, b;
    // Copied with memcpy because p may have any alignment. A byte outside ASCII has its top bit
    // set, and OR-ing the words lets one mask test all sixteen bytes.
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ULL) == 0;
}

bool ascii_64(const unsigned char* p) {
    return ascii_block(p) && ascii_block(p + 16) && ascii_block(p + 32) && ascii_block(p + 48);
}

// Only the low six bits of a state are the state; the shift ignores the
// rest. An error state is final, so it is looked at once per block.
uint64_t run_utf8(const unsigned char* p, size_t n, uint64_t state) {
    size_t i = 0;
    while (i < n) {
        // Between characters, skip ASCII sixteen bytes at a time.
        if ((state & 63) == kUtf8Accept) {
            while (i + 16 <= n && ascii_block(p + i)) i += 16;
        }
        // The skip above may have used up the input; then end equals n and the table loop does
        // nothing.
        size_t end = n - i < 16 ? n : i + 16;
        for (; i < end; ++i) state = kUtf8Rows[p[i]] >> (state & 63);
        if ((state & 63) == kUtf8Error) return kUtf8Error;
    }
    // May be a state within a character when the input stops there. Callers compare with
    // kUtf8Accept, so a cut-off sequence counts as invalid.
    return state & 63;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    if (n < 64) return run_utf8(p, n, kUtf8Accept) == kUtf8Accept;
    // Two halves, cut where a character starts, run side by side: each step
    // waits on the one before it, so two independent chains go twice as
    // fast. Valid halves make a valid whole, and a valid whole has valid
    // halves. More than three continuation bytes in a row are invalid.
    size_t mid = n / 2;
    // Needs no check against n: the text has at least 64 bytes here, and mid moves at most three
    // places past the middle.
    for (int k = 0; (p[mid] & 0xC0) == 0x80; ++k, ++mid) {
        if (k == 3) return false;
    }
    const unsigned char* a = p;
    const unsigned char* b = p + mid;
    const size_t a_len = mid, b_len = n - mid;
    // Blocks of 64 bytes: an ASCII skip tried on every 16 bytes costs more
    // in mixed CJK and ASCII text than it saves.
    const size_t common = (a_len < b_len ? a_len : b_len) & ~size_t{63};
    // For 200 bytes cut at 100, common is 64: both halves run side by side for one block, and
    // run_utf8 then takes the 36 bytes left in each.
    uint64_t sa = kUtf8Accept, sb = kUtf8Accept;
    for (size_t i = 0; i < common; i += 64) {
        // Accept is 0, so the OR is accept only if both chains are between characters. Without
        // that test, ASCII bytes that break off a character would be skipped and not refused.
        if (((sa | sb) & 63) == kUtf8Accept && ascii_64(a + i) && ascii_64(b + i)) continue;
        for (size_t k = i; k < i + 64; ++k) {
            sa = kUtf8Rows[a[k]] >> (sa & 63);
            sb = kUtf8Rows[b[k]] >> (sb & 63);
        }
        if ((sa & 63) == kUtf8Error || (sb & 63) == kUtf8Error) return false;
    }
    // The states carry over, since a character may straddle the end of the last shared block.
    return run_utf8(a + common, a_len - common, sa) == kUtf8Accept &&
           run_utf8(b + common, b_len - common, sb) == kUtf8Accept;
}

// Replaces each byte that starts no valid sequence with its own U+FFFD, so a cut-off E4 B8 gives
// two of them. Valid text comes back unchanged; bad text can grow to three times its size.
std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        if (decode_utf8(text, i)) {
            out.append(text.substr(start, i - start));
        } else {
            out += "\xEF\xBF\xBD";
            i = start + 1;
        }
    }
    return out;
}

std::string without_control_characters(std::string_view text) {
    const std::string valid = to_valid_utf8(text);
    std::string out;
    out.reserve(valid.size());
    size_t i = 0;
    while (i < valid.size()) {
        const size_t start = i;
        const std::optional<char32_t> cp = decode_utf8(valid, i);
        if (!cp) {
            ++i;  // never: the text was made valid above
            continue;
        }
        // Compares code points, not bytes: U+0085, spelled C2 85, is dropped, while a byte 85
        // inside another character stays. Carriage return goes too, so CR LF becomes a lone line
        // feed.
        const bool control =
            (*cp < 0x20 && *cp != '\n' && *cp != '\t') || (*cp >= 0x7F && *cp <= 0x9F);
        if (!control) out.append(valid, start, i - start);
    }
    return out;
}

bool is_char_boundary(std::string_view text, size_t offset) {
    // The start and the end of the text are boundaries, also when it is empty; an offset past the
    // end is not.
    if (offset == 0 || offset >= text.size()) return offset <= text.size();
    return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

namespace {

bool is_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Full case mapping in the root locale. `map` is icu::CaseMap::utf8ToLower
// or utf8ToUpper, static functions: no case-map object is opened per call.
// Invalid sequences become U+FFFD first.
template <typename Map>
std::string icu_case_map(std::string_view text, Map map) {
    // Declared out here because `text` may become a view of it and is read until the function
    // returns.
    std::string repaired;
    if (!is_valid_utf8(text)) {
        repaired = to_valid_utf8(text);
        text = repaired;
    }
    std::string out;
    out.reserve(text.size() + 16);
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    map("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
        status);
    // If ICU fails, the caller gets the text with its case unchanged, though already repaired.
    if (U_FAILURE(status)) return std::string(text);
    return out;
}

}  // namespace

std::string to_lower(std::string_view text) {
    if (is_ascii(text)) return ascii_lower(text);
    return icu_case_map(text, [](auto&&... args) { icu::CaseMap::utf8ToLower(args...); });
}

// The ASCII path keeps the length, but full mapping need not: straße becomes STRASSE. Offsets into
// the input therefore do not carry over to the result.
std::string to_upper(std::string_view text) {
    if (is_ascii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    return icu_case_map(text, [](auto&&... args) { icu::CaseMap::utf8ToUpper(args...); });
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Folds only A to Z, without allocating. Other bytes must match exactly, so É and é differ.
bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool is_white_space(char32_t cp) {
    if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_alphabetic(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    return u_isUAlphabetic(static_cast<UChar32>(cp));
}

bool is_numeric(char32_t cp) {
    if (cp < 0x80) return cp >= '0' && cp <= '9';
    auto type = u_charType(static_cast<UChar32>(cp));
    // Wider than decimal digits: the Roman numeral U+2167 and the fraction U+00BD count as numeric
    // as well.
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t cp) {
    return is_alphabetic(cp) || is_numeric(cp);
}

std::string_view trim_start(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i;
        auto cp = decode_utf8(text, next);
        // An invalid byte ends the trimming and stays in the result, which is a view into the
        // caller's text.
        if (!cp || !is_white_space(*cp)) break;
        i = next;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    size_t end = text.size();
    while (end > 0) {
        size_t prev = end;
        auto cp = decode_utf8_before(text, prev);
        if (!cp || !is_white_space(*cp)) break;
        end = prev;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
    // Most texts end in ASCII on both sides, which needs no decoding.
    auto ascii_space = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && ascii_space(text[begin])) ++begin;
    while (end > begin && ascii_space(text[end - 1])) --end;
    // Once ASCII space is gone, an end that is ASCII is no space at all. A non-ASCII end may be a
    // space such as U+3000 with more ASCII space behind it, so the decoding versions then go over
    // both kinds.
    text = text.substr(begin, end - begin);
    if (text.empty() || (static_cast<unsigned char>(text.front()) < 0x80 &&
                         static_cast<unsigned char>(text.back()) < 0x80)) {
        return text;
    }
    return trim_end(trim_start(text));
}

// Counts the bytes that are not continuation bytes, which equals the number of code points only in
// valid text: C3 A9 counts as one, a stray 80 as none.
size_t char_count(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

namespace {

// Owns an ICU character iterator set on a UTF-8 view of the text. The text is not copied, so it
// must outlive this object. A failure at any step leaves `iter` null, which the users below test
// before falling back to code point boundaries.
struct GraphemeIterator {
    UText* utext = nullptr;
    std::unique_ptr<icu::BreakIterator> iter;

    explicit GraphemeIterator(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_FAILURE(status)) {
            utext = nullptr;
            return;
        }
        iter.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            iter.reset();
            return;
        }
        iter->setText(utext, status);
        if (U_FAILURE(status)) iter.reset();
    }
    ~GraphemeIterator() {
        // The iterator goes first, so it is gone before the text it was set on is closed.
        iter.reset();
        if (utext) utext_close(utext);
    }
    // A copy would close the same UText twice.
    GraphemeIterator(const GraphemeIterator&) = delete;
    GraphemeIterator& operator=(const GraphemeIterator&) = delete;
};

size_t next_char_boundary(std::string_view text, size_t offset) {
    // Steps by code point when no iterator could be made; at least one byte forward, but never
    // past the end.
    size_t i = offset + 1;
    while (i < text.size() && !is_char_boundary(text, i)) ++i;
    return std::min(i, text.size());
}

size_t prev_char_boundary(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    size_t i = offset - 1;
    while (i > 0 && !is_char_boundary(text, i)) --i;
    return i;
}

}  // namespace

size_t next_grapheme_boundary(std::string_view text, size_t offset) {
    if (offset >= text.size()) return text.size();
    // ASCII followed by ASCII (other than CR LF) is always its own cluster.
    if (offset + 1 < text.size() && static_cast<unsigned char>(text[offset]) < 0x80 &&
        static_cast<unsigned char>(text[offset + 1]) < 0x80 &&
        !(text[offset] == '\r' && text[offset + 1] == '\n')) {
        return offset + 1;
    }
    GraphemeIterator it(text);
    if (!it.iter) return next_char_boundary(text, offset);
    // The UText was opened on UTF-8, so the iterator takes and returns byte offsets that need no
    // conversion.
    int32_t next = it.iter->following(static_cast<int32_t>(offset));
    if (next == icu::BreakIterator::DONE) return text.size();
    return static_cast<size_t>(next);
}

size_t prev_grapheme_boundary(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    if (offset > text.size()) offset = text.size();
    // The shortcut looks at the two bytes before the offset and the one after it. In a, CR, LF
    // with offset 3, the CR LF pair sends the search to ICU, which gives 1 and keeps the pair
    // together.
    if (offset >= 2 && static_cast<unsigned char>(text[offset - 1]) < 0x80 &&
        static_cast<unsigned char>(text[offset - 2]) < 0x80 &&
        !(text[offset - 2] == '\r' && text[offset - 1] == '\n') &&
        (offset == text.size() || static_cast<unsigned char>(text[offset]) < 0x80)) {
        return offset - 1;
    }
    GraphemeIterator it(text);
    if (!it.iter) return prev_char_boundary(text, offset);
    int32_t prev = it.iter->preceding(static_cast<int32_t>(offset));
    if (prev == icu::BreakIterator::DONE) return 0;
    return static_cast<size_t>(prev);
}

bool is_wide(char32_t cp) {
    auto width = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
    // Characters of ambiguous width count as narrow here.
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

bool is_cjk(char32_t cp) {
    UErrorCode status = U_ZERO_ERROR;
    auto script = uscript_getScript(static_cast<UChar32>(cp), &status);
    if (U_FAILURE(status)) return false;
    // Goes by script and not by width: halfwidth katakana such as U+FF71 is CJK here though
    // is_wide says no, while the ideographic full stop U+3002 has the Common script and is not.
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_HANGUL;
}

}  // namespace ombrix::core
