/*
 * Computes SHA-256 over bytes handed in piece by piece, through an OpenSSL digest context. The
 * context is started on construction and again after each digest, so one object can hash several
 * messages in turn.
 */
#include "ombrix/core/sha256_stream.hpp"

#include <openssl/evp.h>

namespace ombrix::core {

struct Sha256Stream::State {
    EVP_MD_CTX* ctx = nullptr;
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
    state_->ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
}

// Defaulted here, where State is complete, as unique_ptr needs to delete it.
Sha256Stream::~Sha256Stream() = default;
Sha256Stream::Sha256Stream(Sha256Stream&&) noexcept = default;
Sha256Stream& Sha256Stream::operator=(Sha256Stream&&) noexcept = default;

void Sha256Stream::update(std::string_view bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

Sha256Digest Sha256Stream::finish() {
    Sha256Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(state_->ctx, digest.data(), &size);
    // Starts a new message: a second finish with no update between gives the digest of empty
    // input.
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    return digest;
}

std::string Sha256Stream::finish_hex() {
    return digest_hex(finish());
}

std::string digest_hex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t byte : digest) {
        // High half first: 0xa5 becomes a5.
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    }
    return out;
}

}  // namespace ombrix::core
