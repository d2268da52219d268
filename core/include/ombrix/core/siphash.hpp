#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrix::core {

// SipHash over a byte stream, written by hand so that stored names derived
// from it (snapshot folders, snapshot ids) never change with a library
// update. `CompressionRounds`/`FinalRounds` select the variant: 1-3 is what
// the vault uses, 2-4 is the variant the published test vectors cover.
template <int CompressionRounds, int FinalRounds>
class SipHasher {
public:
    explicit SipHasher(uint64_t k0 = 0, uint64_t k1 = 0);

    // Appends bytes; any split of the same bytes gives the same hash.
    void write(std::string_view bytes);
    // Appends the 8 bytes of `value` in little-endian order.
    void write_u64_le(uint64_t value);

    // The 64-bit hash of everything written so far (the hasher stays usable).
    uint64_t finish() const;

private:
    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;    // pending bytes, little-endian
    size_t tail_len_ = 0;  // number of pending bytes (0..7)
    uint64_t length_ = 0;  // total bytes written

    void compress(uint64_t m);
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

extern template class SipHasher<1, 3>;
extern template class SipHasher<2, 4>;

// One-shot forms.
uint64_t siphash13(std::string_view bytes, uint64_t k0 = 0, uint64_t k1 = 0);
uint64_t siphash24(std::string_view bytes, uint64_t k0 = 0, uint64_t k1 = 0);

}  // namespace ombrix::core
