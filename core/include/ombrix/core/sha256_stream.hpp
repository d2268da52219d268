#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ombrix/core/crypto_primitives.hpp"

namespace ombrix::core {

// SHA-256 over bytes that arrive piece by piece (downloads, large files),
// so nothing has to be held whole. Feeding the pieces of a text in order
// gives the same digest as `sha256` of the whole text.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(Sha256Stream&&) noexcept;
    Sha256Stream& operator=(Sha256Stream&&) noexcept;
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // Adds the next piece; an empty piece changes nothing.
    void update(std::string_view bytes);

    // The digest of everything fed so far. The stream starts over afterwards.
    Sha256Digest finish();

    // `finish()` as 64 lower-case hexadecimal digits.
    std::string finish_hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// 64 lower-case hexadecimal digits, two per byte.
std::string digest_hex(const Sha256Digest& digest);

}  // namespace ombrix::core
