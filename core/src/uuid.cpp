/*
 * Makes random version 4 UUIDs, as 16 raw bytes or as lowercase text. Construction fills four
 * state words, either from the system's random source or by stretching one seed; each UUID then
 * takes two draws from that state. Since every draw advances it, the same seed and the same order
 * of calls repeat the same sequence.
 */
#include "ombrix/core/uuid.hpp"

#include <bit>

#include <sys/random.h>

#include <cstring>
#include <random>

namespace ombrix::core {

namespace {

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

UuidGenerator::UuidGenerator() {
    uint64_t seed[4] = {};
    // A short read counts as failure too, and then all four words are drawn again.
    if (::getrandom(seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) {
        std::random_device device;
        for (auto& word : seed) word = (static_cast<uint64_t>(device()) << 32) | device();
    }
    for (size_t i = 0; i < 4; ++i) state_[i] = seed[i];
    // Shifts, rotations and xors turn an all-zero state into itself, so every later draw would be
    // zero.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

UuidGenerator::UuidGenerator(uint64_t seed) {
    for (auto& word : state_) word = splitmix64(seed);
}

uint64_t UuidGenerator::next_u64() {
    const uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    // Saved now because state_[1] changes before t is used.
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
}

std::array<uint8_t, 16> UuidGenerator::next_bytes() {
    std::array<uint8_t, 16> bytes{};
    uint64_t a = next_u64(), b = next_u64();
    std::memcpy(bytes.data(), &a, 8);
    std::memcpy(bytes.data() + 8, &b, 8);
    // Byte 6 gets version 4 in its high half; byte 8 gets top bits 10, so its first digit is 8, 9,
    // a or b.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return bytes;
}

std::string UuidGenerator::next() {
    static constexpr char hex[] = "0123456789abcdef";
    auto bytes = next_bytes();
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace ombrix::core
