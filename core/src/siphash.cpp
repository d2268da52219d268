/*
 * Computes SipHash, a keyed 64-bit hash, over bytes that may arrive in pieces. Input is gathered
 * into little-endian 64-bit words; each full word is mixed into four state words, and bytes short
 * of a word wait in tail_ for the next write. The result depends on the bytes and the key, not on
 * how the writes were split.
 */
#include "ombrix/core/siphash.hpp"

#include <bit>

namespace ombrix::core {

namespace {

inline void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

inline uint64_t load_le64(const unsigned char* p) {
    uint64_t v = 0;
    // Goes from the last byte down, so p[0] ends in the lowest eight bits on any machine, whatever
    // the alignment of p.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

template <int C, int D>
SipHasher<C, D>::SipHasher(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

template <int C, int D>
void SipHasher<C, D>::compress(uint64_t m) {
    v3_ ^= m;
    for (int i = 0; i < C; ++i) sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
}

template <int C, int D>
void SipHasher<C, D>::write(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    length_ += n;
    // Fill the pending word first.
    while (tail_len_ != 0 && n != 0) {
        tail_ |= static_cast<uint64_t>(*p) << (8 * tail_len_);
        ++p;
        --n;
        if (++tail_len_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }
    // Here either the pending word is empty or no input is left.
    while (n >= 8) {
        compress(load_le64(p));
        p += 8;
        n -= 8;
    }
    for (size_t i = 0; i < n; ++i) tail_ |= static_cast<uint64_t>(p[i]) << (8 * i);
    // With no bytes left over, the count from the filling loop stands: a short write may only have
    // added to the pending word.
    tail_len_ = n == 0 ? tail_len_ : n;
}

template <int C, int D>
void SipHasher<C, D>::write_u64_le(uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    write(std::string_view(reinterpret_cast<const char*>(bytes), 8));
}

template <int C, int D>
uint64_t SipHasher<C, D>::finish() const {
    // Works on copies, so more can be written afterwards and finish called again.
    uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // Only the low eight bits of the length survive the shift. After the three bytes abc, b is
    // 0x0300000000636261.
    uint64_t b = (length_ << 56) | tail_;
    v3 ^= b;
    for (int i = 0; i < C; ++i) sip_round(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    for (int i = 0; i < D; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

// The template bodies are in this file, so other sources can link only to the round counts
// instantiated here.
template class SipHasher<1, 3>;
template class SipHasher<2, 4>;

uint64_t siphash13(std::string_view bytes, uint64_t k0, uint64_t k1) {
    SipHasher13 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

uint64_t siphash24(std::string_view bytes, uint64_t k0, uint64_t k1) {
    SipHasher24 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

}  // namespace ombrix::core
