#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

// Thin wrappers over OpenSSL 3. Byte strings travel as std::string /
// std::string_view; fixed-size keys and digests as spans of bytes. Every
// error's message is OpenSSL's own text of the failure.

using Sha256Digest = std::array<uint8_t, 32>;

// Bytes from the operating system's random source.
VoidResult fill_random(std::span<uint8_t> out);

Sha256Digest sha256(std::string_view data);
std::string sha256_hex(std::string_view data);

// HMAC-SHA256 of `data` under `key` (any length).
Result<Sha256Digest> hmac_sha256(std::span<const uint8_t> key, std::string_view data);

// PBKDF2 with HMAC-SHA256 (RFC 8018); fills `out`.
VoidResult pbkdf2_hmac_sha256(std::string_view password, std::span<const uint8_t> salt,
                              uint32_t iterations, std::span<uint8_t> out);

// HKDF with SHA-256 (RFC 5869), extract then expand; fills `out`.
VoidResult hkdf_sha256(std::span<const uint8_t> key, std::span<const uint8_t> salt,
                       std::span<const uint8_t> info, std::span<uint8_t> out);

// AES-256 in counter mode. `counter_block` is the first 16-byte block fed
// to the cipher; it grows as one 128-bit big-endian number. `out` must hold
// `in.size()` bytes (it may be `in`'s own storage).
VoidResult aes256_ctr(std::span<const uint8_t, 32> key, std::span<const uint8_t, 16> counter_block,
                      std::string_view in, char* out);

// AES-256 of single 16-byte blocks (no chaining); for checking stream
// layouts. `in.size()` must be a multiple of 16.
VoidResult aes256_ecb_blocks(std::span<const uint8_t, 32> key, std::string_view in, char* out);

// Compares every byte whatever the first difference; false when the sizes
// differ.
bool constant_time_equal(std::span<const uint8_t> a, std::span<const uint8_t> b);

// Zeroes memory in a way the compiler cannot drop.
void secure_zero(void* data, size_t size);

// The text of OpenSSL's oldest queued error (the queue is emptied), or a
// fallback when there is none.
std::string openssl_error_text();

inline std::span<const uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace ombrix::core
