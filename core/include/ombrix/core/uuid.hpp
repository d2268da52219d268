#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ombrix::core {

// Version-4 UUIDs from a xoshiro256** generator seeded once from the
// operating system, so making one costs no system call. Not for secrets:
// keys and salts come from OpenSSL's RAND_bytes.
class UuidGenerator {
public:
    UuidGenerator();                        // seeded from the operating system
    explicit UuidGenerator(uint64_t seed);  // deterministic, for tests

    // Lower-case hyphenated form, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    std::string next();
    std::array<uint8_t, 16> next_bytes();

private:
    uint64_t next_u64();
    std::array<uint64_t, 4> state_{};
};

}  // namespace ombrix::core
