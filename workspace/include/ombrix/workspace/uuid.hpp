#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/uuid.hpp"

namespace ombrix::workspace {

// A 128-bit identifier of a pane, split or tab. New ones are random
// version-4 values drawn from a generator the caller owns.
struct Uuid {
    std::array<uint8_t, 16> bytes{};

    static Uuid generate(core::UuidGenerator& ids);

    // Accepts the standard text forms: 36-character hyphenated, 32 bare
    // hex digits, the hyphenated form in braces, and "urn:uuid:" + the
    // hyphenated form; hex digits in either case.
    static std::optional<Uuid> parse(std::string_view text);

    // Lower-case hyphenated form.
    std::string to_string() const;

    bool is_nil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

}  // namespace ombrix::workspace

template <>
struct std::hash<ombrix::workspace::Uuid> {
    size_t operator()(const ombrix::workspace::Uuid& id) const noexcept {
        uint64_t h = 1469598103934665603ULL;
        for (uint8_t b : id.bytes) h = (h ^ b) * 1099511628211ULL;
        return static_cast<size_t>(h);
    }
};
