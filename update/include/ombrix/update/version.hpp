#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::update {

// The version of the running program.
inline constexpr std::string_view APP_VERSION = "0.1.0";

// A release version: three numbers and an optional pre-release text.
struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    // Present (possibly empty) when the text had a '-'.
    std::optional<std::string> pre_release;

    // Reads a version text. White space around it and every leading 'v'/'V'
    // are dropped; the pre-release is everything after the first '-'; the
    // core splits at '.', a missing minor or patch counts as 0 and pieces
    // after the third are ignored. Each of the three pieces is an unsigned
    // 64-bit decimal with at most one leading '+' ("01" is 1). None for an
    // empty text, an empty or non-numeric piece or an overflow.
    static std::optional<SemVer> parse(std::string_view text);

    friend bool operator==(const SemVer&, const SemVer&) = default;
};

// True when `candidate` is newer than `current`: numbers compared in order;
// when they are equal, only a release after a pre-release of the same
// numbers is newer (two pre-release texts are never compared). False when
// either text does not parse.
bool is_newer_version(std::string_view current, std::string_view candidate);

// Whether a release of version `candidate` should be downloaded: it must be
// newer than the running version and, when a release is already installed
// and waits for a restart (`pending`), newer than that one too. This is what
// keeps a periodic check from installing the same release again and again.
bool release_wanted(std::string_view running, const std::optional<std::string>& pending,
                    std::string_view candidate);

}  // namespace ombrix::update
