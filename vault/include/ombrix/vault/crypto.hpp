#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

// Encrypted notes. A payload is laid out as
//   "VTGE" | version 1 | salt (16) | IV (16) | ciphertext (n) | tag (32)
// The keys come from the password: PBKDF2-HMAC-SHA256 over the salt
// (100,000 rounds, 32 bytes), then HKDF-SHA256 with the same salt and a
// fixed label, 64 bytes split into the AES-256 key and the HMAC key. The
// text is encrypted with AES-256 in counter mode whose counter block is the
// first 12 IV bytes and a 32-bit big-endian block number from 0; the tag is
// HMAC-SHA256 over everything before it. Every error message is ready to
// show.
namespace ombrix::vault::crypto {

inline constexpr std::string_view kMagic = "VTGE";
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kSaltSize = 16;
inline constexpr size_t kIvSize = 16;
inline constexpr size_t kTagSize = 32;
inline constexpr size_t kHeaderSize = 4 + 1 + kSaltSize + kIvSize;  // 37
inline constexpr size_t kMinPayloadSize = kHeaderSize + kTagSize;   // 69
inline constexpr uint32_t kPbkdf2Iterations = 100'000;
// Separates these keys from any other use of the same password (25 bytes).
inline constexpr std::string_view kKeyLabel = "ombrix encrypted note key";

using Salt = std::array<uint8_t, kSaltSize>;
using Iv = std::array<uint8_t, kIvSize>;

// The two keys of one payload; zeroed when dropped. Not copyable, so no
// stray copy outlives its use.
struct DerivedKeys {
    std::array<uint8_t, 32> enc_key{};
    std::array<uint8_t, 32> mac_key{};

    DerivedKeys() = default;
    DerivedKeys(const DerivedKeys&) = delete;
    DerivedKeys& operator=(const DerivedKeys&) = delete;
    DerivedKeys(DerivedKeys&& other) noexcept;
    DerivedKeys& operator=(DerivedKeys&& other) noexcept;
    ~DerivedKeys();
};

core::Result<DerivedKeys> derive_keys(std::string_view password,
                                      std::span<const uint8_t, kSaltSize> salt);

// A new payload with a fresh random salt and IV.
core::Result<std::string> encrypt_payload(std::string_view plain, std::string_view password);

// The same with a given salt and IV (tests and known-answer checks).
core::Result<std::string> encrypt_payload_with(std::string_view plain, std::string_view password,
                                               const Salt& salt, const Iv& iv);

core::Result<std::string> decrypt_payload(std::string_view payload, std::string_view password);

// Decrypts and checks that the result is UTF-8 text.
core::Result<std::string> decrypt_text(std::string_view payload, std::string_view password);

// At least 69 bytes beginning with the magic.
bool is_encrypted_payload(std::string_view bytes);

// Why bytes that begin with the magic cannot be read, neither as a payload
// of ours nor as text: cut short ("加密数据过短或格式不完整") or of another
// version ("不受支持的加密版本: {}"). Nothing when they do not begin with
// the magic, when their shape is a payload's (the tag is checked only with
// a password), or when they are UTF-8 text whose fifth byte is a printable
// character or a line break (a note that merely starts with those letters).
std::optional<std::string> payload_damage(std::string_view bytes);

}  // namespace ombrix::vault::crypto
