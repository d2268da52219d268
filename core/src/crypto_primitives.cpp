/*
 * Wraps OpenSSL for random bytes, hashing, HMAC, key derivation, AES-256 and the careful handling
 * of secrets in memory. The two key derivations only build a parameter list and pass it to derive,
 * and the two AES functions choose a cipher and pass it to run_cipher. OpenSSL objects are held by
 * Owned, so early returns free them, and most failures are turned into an Error carrying the text
 * of OpenSSL's error queue. No state is kept here between calls.
 */
#include "ombrix/core/crypto_primitives.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

#include <fmt/format.h>

namespace ombrix::core {

namespace {

// One deleter serves all the OpenSSL types used here: the pointer type picks the overload, and
// with it the matching free function.
struct KdfDeleter {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

template <typename T>
using Owned = std::unique_ptr<T, KdfDeleter>;

// Must run right after the failing call, since it takes its text from the error queue and empties
// that queue.
std::unexpected<Error> openssl_fail() {
    return fail(openssl_error_text());
}

// Runs one key derivation with the given parameters.
VoidResult derive(const char* name, OSSL_PARAM* params, std::span<uint8_t> out) {
    // ctx is declared after kdf and is therefore freed first. The output length is not checked
    // here; a length the algorithm can't deliver comes back as a failed EVP_KDF_derive.
    Owned<EVP_KDF> kdf(EVP_KDF_fetch(nullptr, name, nullptr));
    if (!kdf) return openssl_fail();
    Owned<EVP_KDF_CTX> ctx(EVP_KDF_CTX_new(kdf.get()));
    if (!ctx) return openssl_fail();
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) return openssl_fail();
    return {};
}

// OpenSSL's parameter arrays take non-const pointers even for inputs.
void* mutable_ptr(const void* p) {
    return const_cast<void*>(p);
}

// Encrypts in into out, which must have room for in.size() bytes. iv may be null for a mode
// without one, such as ECB. Empty input skips the loop and succeeds with nothing written.
VoidResult run_cipher(const EVP_CIPHER* cipher, std::span<const uint8_t, 32> key, const uint8_t* iv,
                      std::string_view in, char* out) {
    Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return openssl_fail();
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv) != 1) return openssl_fail();
    // Without this, ECB would add a block of padding and the output would be longer than the
    // input. In return, ECB input has to be whole 16-byte blocks.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // EVP_EncryptUpdate takes an int length: feed large inputs in pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    size_t done = 0;
    while (done < in.size()) {
        // An input of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB. Since 1 GiB is a multiple of
        // 16, a cut never splits a block, and each piece is expected to come out at full length.
        size_t piece = std::min(kPiece, in.size() - done);
        int written = 0;
        if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out + done), &written,
                              reinterpret_cast<const unsigned char*>(in.data() + done),
                              static_cast<int>(piece)) != 1) {
            return openssl_fail();
        }
        done += static_cast<size_t>(written);
        if (static_cast<size_t>(written) != piece) return fail("cipher returned a short block");
    }
    int tail = 0;
    // With padding off, the final call has no bytes to add, so scratch only gives it a valid place
    // to write.
    unsigned char scratch[32];
    if (EVP_EncryptFinal_ex(ctx.get(), scratch, &tail) != 1) return openssl_fail();
    return {};
}

}  // namespace

std::string openssl_error_text() {
    // ERR_get_error takes the oldest entry, usually the one nearest the cause. The rest is cleared
    // below so that a later failure doesn't report leftovers from this one.
    unsigned long code = ERR_get_error();
    std::string text;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = buffer;
    } else {
        text = "unknown OpenSSL error";
    }
    ERR_clear_error();
    return text;
}

VoidResult fill_random(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        // RAND_bytes takes an int length, so larger requests are split. After a failure out may be
        // partly filled and must not be used.
        size_t piece = std::min<size_t>(out.size() - done, INT_MAX);
        if (RAND_bytes(out.data() + done, static_cast<int>(piece)) != 1) return openssl_fail();
        done += piece;
    }
    return {};
}

Sha256Digest sha256(std::string_view data) {
    Sha256Digest digest{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

std::string sha256_hex(std::string_view data) {
    Sha256Digest digest = sha256(data);
    std::string out;
    out.reserve(64);
    // The width of two keeps leading zeros: byte 0x0a becomes "0a", so 32 bytes give exactly 64
    // characters.
    for (uint8_t byte : digest) out += fmt::format("{:02x}", byte);
    return out;
}

Result<Sha256Digest> hmac_sha256(std::span<const uint8_t> key, std::string_view data) {
    Owned<EVP_MAC> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) return openssl_fail();
    Owned<EVP_MAC_CTX> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx) return openssl_fail();
    char digest_name[] = "SHA256";
    // The entries point at the local digest_name, which therefore has to outlive EVP_MAC_init. A
    // length of 0 lets OpenSSL measure the string itself.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
        OSSL_PARAM_construct_end(),
    };
    // A zero-length key is legal for HMAC; OpenSSL wants a non-null pointer.
    static const uint8_t kNoKey = 0;
    const uint8_t* key_data = key.empty() ? &kNoKey : key.data();
    if (EVP_MAC_init(ctx.get(), key_data, key.size(), params) != 1) return openssl_fail();
    if (EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        return openssl_fail();
    }
    Sha256Digest out{};
    size_t size = 0;
    if (EVP_MAC_final(ctx.get(), out.data(), &size, out.size()) != 1 || size != out.size()) {
        return openssl_fail();
    }
    return out;
}

VoidResult pbkdf2_hmac_sha256(std::string_view password, std::span<const uint8_t> salt,
                              uint32_t iterations, std::span<uint8_t> out) {
    char digest_name[] = "SHA256";
    // OSSL_PARAM_construct_uint stores a pointer and not the value, so the count needs a variable
    // that lives until derive has returned.
    unsigned int iter = iterations;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, mutable_ptr(password.data()),
                                          password.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mutable_ptr(salt.data()),
                                          salt.size()),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest_name, 0),
        OSSL_PARAM_construct_end(),
    };
    return derive("PBKDF2", params, out);
}

VoidResult hkdf_sha256(std::span<const uint8_t> key, std::span<const uint8_t> salt,
                       std::span<const uint8_t> info, std::span<uint8_t> out) {
    char digest_name[] = "SHA256";
    int mode = EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND;
    // The list refers to the caller's key, salt and info without copying them, so it is valid only
    // during this call. HKDF with SHA-256 yields at most 255 * 32 = 8160 bytes; a longer out makes
    // derive fail.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest_name, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, mutable_ptr(key.data()), key.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, mutable_ptr(salt.data()),
                                          salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, mutable_ptr(info.data()),
                                          info.size()),
        OSSL_PARAM_construct_end(),
    };
    return derive("HKDF", params, out);
}

VoidResult aes256_ctr(std::span<const uint8_t, 32> key, std::span<const uint8_t, 16> counter_block,
                      std::string_view in, char* out) {
    // CTR combines the input with a key stream, so the same call also decrypts. The caller's
    // counter_block is not advanced: to continue a stream in a second call, pass the counter for
    // the next block, and never reuse a key and counter pair for different data.
    return run_cipher(EVP_aes_256_ctr(), key, counter_block.data(), in, out);
}

VoidResult aes256_ecb_blocks(std::span<const uint8_t, 32> key, std::string_view in, char* out) {
    // 32 bytes pass as two blocks, 20 are refused because 4 are left over, and empty input is
    // allowed. Each block is encrypted on its own, so equal blocks give equal output.
    if (in.size() % 16 != 0) return fail("input is not a whole number of blocks");
    return run_cipher(EVP_aes_256_ecb(), key, nullptr, in, out);
}

bool constant_time_equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // Only the contents are compared in constant time; a difference in length returns at once and
    // can show in the timing.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void secure_zero(void* data, size_t size) {
    // A plain memset on memory that is not read again may be optimized away; OPENSSL_cleanse is
    // made to survive that.
    OPENSSL_cleanse(data, size);
}

}  // namespace ombrix::core
