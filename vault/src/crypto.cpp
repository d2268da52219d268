/*
 * Seals text under a password and opens it again, using one byte string laid out as magic, version
 * byte, salt, IV, ciphertext and HMAC tag. Both directions derive their keys from the password and
 * the salt in the header, run the same keystream over the text and compute the tag over everything
 * before it. Encrypting tags the finished ciphertext, and decrypting checks the tag before it
 * touches the text, so a wrong password yields an error instead of garbage. The shape checks at
 * the end need no password and look at the bytes alone.
 */
#include "ombrix/vault/crypto.hpp"

#include <cstring>

#include <fmt/format.h>

#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::crypto {

namespace {

// The fuzz build derives keys with one round, so its time goes to the
// payload parser behind the derivation; every other build uses the full
// count. Payloads of the two never mix: a fuzz build is never shipped.
#ifdef OMBRIX_FUZZ_CHEAP_KEYS
constexpr uint32_t kDerivationRounds = 1;
#else
// The count is not stored in the payload, so changing it gives other keys and existing payloads
// then fail their tag check.
constexpr uint32_t kDerivationRounds = kPbkdf2Iterations;
#endif

constexpr const char* kEmptyPassword = "加密密码不能为空";
constexpr const char* kTooShort = "加密数据过短或格式不完整";
constexpr const char* kBadMagic = "无效的文件魔数 (非 Veltrograde 加密格式)";
// One message for both causes: a wrong password gives another MAC key, and altered bytes give
// another tag, so the mismatch looks the same.
constexpr const char* kWrongPasswordOrTampered = "密码错误或数据已被篡改";

// The counter block of keystream block 0: the first 12 IV bytes, then a
// 32-bit big-endian block number starting at zero. The stored last four IV
// bytes never enter the keystream.
std::array<uint8_t, 16> counter_block(std::span<const uint8_t, kIvSize> iv) {
    std::array<uint8_t, 16> block{};
    std::memcpy(block.data(), iv.data(), 12);
    return block;
}

// Serves encryption and decryption alike, because the cipher only XORs a keystream onto the text.
// `out` must have room for in.size() bytes. The size test rounds down to whole blocks: one byte
// less than 2^36 still passes, 2^36 itself is refused.
core::VoidResult apply_keystream(const DerivedKeys& keys, std::span<const uint8_t, kIvSize> iv,
                                 std::string_view in, char* out) {
    // The cipher carries into byte 11 only after 2^32 blocks (64 GiB); up to
    // there it matches the 32-bit block number exactly.
    if (in.size() / 16 >= (uint64_t{1} << 32)) return core::fail("AES 计算失败: text too long");
    auto block = counter_block(iv);
    auto done = core::aes256_ctr(keys.enc_key, block, in, out);
    if (!done) return core::fail(fmt::format("AES 计算失败: {}", done.error().message()));
    return {};
}

core::Result<core::Sha256Digest> tag_of(const DerivedKeys& keys, std::string_view covered) {
    auto tag = core::hmac_sha256(keys.mac_key, covered);
    if (!tag) return core::fail(fmt::format("初始化 HMAC 失败: {}", tag.error().message()));
    return *tag;
}

// The offset of the first byte that breaks UTF-8, with a description in
// the usual words of a UTF-8 decoder.
std::string utf8_error_text(std::string_view text) {
    // With "ab" and the bytes E4 B8, decoding fails at index 2, where three bytes are needed and
    // two are left; B8 is a continuation byte, so the result is "incomplete ... from index 2". Had
    // the last byte been "x", it would be "invalid" at the same index.
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        if (core::decode_utf8(text, i)) continue;
        size_t need = core::utf8_sequence_length(static_cast<unsigned char>(text[start]));
        if (need > 1 && start + need > text.size()) {
            // A sequence cut short by the end of the text, if what is there
            // so far is a valid beginning.
            bool prefix = true;
            for (size_t k = start + 1; k < text.size(); ++k) {
                if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) prefix = false;
            }
            if (prefix) return fmt::format("incomplete utf-8 byte sequence from index {}", start);
        }
        return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", start);
    }
    return "invalid utf-8";
}

}  // namespace

// The arrays can only be copied, so the source is wiped afterwards and the keys live on in one
// object.
DerivedKeys::DerivedKeys(DerivedKeys&& other) noexcept
    : enc_key(other.enc_key), mac_key(other.mac_key) {
    core::secure_zero(other.enc_key.data(), other.enc_key.size());
    core::secure_zero(other.mac_key.data(), other.mac_key.size());
}

DerivedKeys& DerivedKeys::operator=(DerivedKeys&& other) noexcept {
    // Without this test a self-assignment would wipe the keys it is meant to keep.
    if (this != &other) {
        enc_key = other.enc_key;
        mac_key = other.mac_key;
        core::secure_zero(other.enc_key.data(), other.enc_key.size());
        core::secure_zero(other.mac_key.data(), other.mac_key.size());
    }
    return *this;
}

DerivedKeys::~DerivedKeys() {
    core::secure_zero(enc_key.data(), enc_key.size());
    core::secure_zero(mac_key.data(), mac_key.size());
}

// PBKDF2 stretches the password into a 32-byte master, and HKDF widens that to 64 bytes, the first
// half for the cipher and the second for the HMAC. An empty password is refused before the slow
// step.
core::Result<DerivedKeys> derive_keys(std::string_view password,
                                      std::span<const uint8_t, kSaltSize> salt) {
    if (password.empty()) return core::fail(core::ErrorKind::Invalid, kEmptyPassword);
    std::array<uint8_t, 32> master{};
    std::array<uint8_t, 64> okm{};
    // Must run on each way out from here on, since both buffers hold key material.
    auto wipe = [&] {
        core::secure_zero(master.data(), master.size());
        core::secure_zero(okm.data(), okm.size());
    };
    if (auto done = core::pbkdf2_hmac_sha256(password, salt, kDerivationRounds, master); !done) {
        wipe();
        return core::fail(fmt::format("PBKDF2 计算失败: {}", done.error().message()));
    }
    if (auto done = core::hkdf_sha256(master, salt, core::as_bytes(kKeyLabel), okm); !done) {
        wipe();
        return core::fail(fmt::format("PBKDF2 计算失败: {}", done.error().message()));
    }
    DerivedKeys keys;
    std::memcpy(keys.enc_key.data(), okm.data(), 32);
    std::memcpy(keys.mac_key.data(), okm.data() + 32, 32);
    wipe();
    return keys;
}

// The same four inputs give the same payload. A salt and IV pair must not be used twice with one
// password: the keystream would repeat, and XORing the two ciphertexts would give the XOR of the
// two texts.
core::Result<std::string> encrypt_payload_with(std::string_view plain, std::string_view password,
                                               const Salt& salt, const Iv& iv) {
    auto keys = derive_keys(password, salt);
    if (!keys) return core::fail(keys.error());
    std::string payload;
    payload.reserve(kMinPayloadSize + plain.size());
    payload.append(kMagic);
    payload.push_back(static_cast<char>(kVersion));
    payload.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    payload.append(reinterpret_cast<const char*>(iv.data()), iv.size());
    // Sized before data() is taken below, as growing the string may move its buffer.
    payload.resize(kHeaderSize + plain.size());
    if (auto done = apply_keystream(*keys, iv, plain, payload.data() + kHeaderSize); !done) {
        return core::fail(done.error());
    }
    // At this point the payload is header plus ciphertext, exactly the range the decrypting side
    // covers.
    auto tag = tag_of(*keys, payload);
    if (!tag) return core::fail(tag.error());
    payload.append(reinterpret_cast<const char*>(tag->data()), tag->size());
    return payload;
}

core::Result<std::string> encrypt_payload(std::string_view plain, std::string_view password) {
    Salt salt{};
    Iv iv{};
    if (auto drawn = core::fill_random(salt); !drawn) {
        return core::fail(fmt::format("无法获取随机数: {}", drawn.error().message()));
    }
    if (auto drawn = core::fill_random(iv); !drawn) {
        return core::fail(fmt::format("无法获取随机数: {}", drawn.error().message()));
    }
    return encrypt_payload_with(plain, password, salt, iv);
}

// The length is checked first because the later steps read at fixed offsets, and the cheap header
// checks spare a foreign file the slow key derivation.
core::Result<std::string> decrypt_payload(std::string_view payload, std::string_view password) {
    if (payload.size() < kMinPayloadSize) return core::fail(core::ErrorKind::Invalid, kTooShort);
    if (payload.substr(0, 4) != kMagic) return core::fail(core::ErrorKind::Invalid, kBadMagic);
    auto version = static_cast<uint8_t>(payload[4]);
    if (version != kVersion) {
        return core::fail(core::ErrorKind::Invalid, fmt::format("不受支持的加密版本: {}", version));
    }

    auto bytes = core::as_bytes(payload);
    std::span<const uint8_t, kSaltSize> salt(bytes.data() + 5, kSaltSize);
    std::span<const uint8_t, kIvSize> iv(bytes.data() + 5 + kSaltSize, kIvSize);
    auto keys = derive_keys(password, salt);
    if (!keys) return core::fail(keys.error());

    const size_t tag_at = payload.size() - kTagSize;
    auto expected = tag_of(*keys, payload.substr(0, tag_at));
    if (!expected) return core::fail(expected.error());
    // The comparison takes the same time wherever the bytes differ, so timing does not tell how
    // much of a tag matched.
    if (!core::constant_time_equal(*expected, bytes.subspan(tag_at, kTagSize))) {
        return core::fail(core::ErrorKind::WrongPassword, kWrongPasswordOrTampered);
    }
    std::string_view cipher = payload.substr(kHeaderSize, tag_at - kHeaderSize);
    std::string plain(cipher.size(), '\0');
    if (auto done = apply_keystream(*keys, iv, cipher, plain.data()); !done) {
        return core::fail(done.error());
    }
    return plain;
}

core::Result<std::string> decrypt_text(std::string_view payload, std::string_view password) {
    auto plain = decrypt_payload(payload, password);
    if (!plain) return plain;
    if (!core::is_valid_utf8(*plain)) {
        return core::fail(
            core::ErrorKind::Invalid,
            fmt::format("解密成功但不是合法的 UTF-8 文本: {}", utf8_error_text(*plain)));
    }
    return plain;
}

// Returns nothing for bytes that are no damaged payload: another beginning, a whole-looking
// payload, or a plain text that happens to start with the magic. The magic followed by a newline
// and valid UTF-8 counts as text; the bare four bytes are reported as too short.
std::optional<std::string> payload_damage(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) return std::nullopt;
    const bool right_version = bytes.size() > 4 && static_cast<uint8_t>(bytes[4]) == kVersion;
    if (bytes.size() >= kMinPayloadSize && right_version) return std::nullopt;
    if (bytes.size() > 4) {
        const auto fifth = static_cast<uint8_t>(bytes[4]);
        const bool text_like = fifth >= 0x20 || fifth == '\t' || fifth == '\n' || fifth == '\r';
        if (text_like && fifth != 0x7f && core::is_valid_utf8(bytes)) return std::nullopt;
    }
    if (bytes.size() < kMinPayloadSize) return std::string(kTooShort);
    return fmt::format("不受支持的加密版本: {}", static_cast<uint8_t>(bytes[4]));
}

// The version is left out on purpose of the test: a payload of another version still counts as
// encrypted, and decrypt_payload then names the version.
bool is_encrypted_payload(std::string_view bytes) {
    return bytes.size() >= kMinPayloadSize && bytes.substr(0, 4) == kMagic;
}

}  // namespace ombrix::vault::crypto
