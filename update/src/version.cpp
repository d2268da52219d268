/*
 * Reads dotted version text into three numbers and an optional pre-release string, and uses them
 * to decide whether a candidate release should replace what is running. SemVer::parse feeds both
 * comparison functions, so a candidate it rejects never counts as newer. The pending check asks
 * the same comparison twice, against two different baselines.
 */
#include "ombrix/update/version.hpp"

#include <charconv>
#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::update {

namespace {

// One leading '+' is allowed, then digits alone: "+7" gives 7, while "+" and "-1" give nullopt. A
// number too large for uint64_t makes from_chars report an error, so it is refused rather than
// wrapped.
std::optional<uint64_t> parse_piece(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (ec != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
    text = core::trim(text);
    while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;

    SemVer version;
    std::string_view core_part = text;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        core_part = text.substr(0, dash);
    }

    // "1.2" leaves the patch at its "0" default, but "1." overwrites the minor default with an
    // empty piece and fails.
    std::string_view pieces[3] = {{}, "0", "0"};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t dot = core_part.find('.', start);
        pieces[i] = core_part.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    auto major = parse_piece(pieces[0]);
    auto minor = parse_piece(pieces[1]);
    auto patch = parse_piece(pieces[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

bool is_newer_version(std::string_view current, std::string_view candidate) {
    auto a = SemVer::parse(current);
    auto b = SemVer::parse(candidate);
    if (!a || !b) return false;
    if (a->major != b->major) return b->major > a->major;
    if (a->minor != b->minor) return b->minor > a->minor;
    if (a->patch != b->patch) return b->patch > a->patch;
    // With equal numbers a final release beats a pre-release, as 1.0.0 beats 1.0.0-rc1; two
    // pre-releases never beat each other.
    return a->pre_release.has_value() && !b->pre_release.has_value();
}

bool release_wanted(std::string_view running, const std::optional<std::string>& pending,
                    std::string_view candidate) {
    if (!is_newer_version(running, candidate)) return false;
    // A pending marker that cannot be read as a version holds nothing back.
    if (!pending || !SemVer::parse(*pending)) return true;
    // With 0.2.0 pending, another 0.2.0 is turned down here and 0.3.0 passes.
    return is_newer_version(*pending, candidate);
}

}  // namespace ombrix::update
