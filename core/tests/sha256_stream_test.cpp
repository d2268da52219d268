/*
 * Checks that Sha256Stream fed in pieces agrees with the one-shot sha256_hex, and that finish_hex
 * leaves the stream ready for a new message.
 */
#include "ombrix/core/sha256_stream.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ombrix::core::sha256_stream_test {
namespace {

TEST(Sha256Stream, PiecesGiveTheDigestOfTheWhole) {
    std::string text(100'000, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31);
    Sha256Stream stream;
    // 4093 is not a multiple of SHA-256's 64-byte block, so pieces end inside blocks; the last one
    // holds 1768 bytes.
    for (size_t at = 0; at < text.size(); at += 4093)
        stream.update(std::string_view(text).substr(at, 4093));
    EXPECT_EQ(stream.finish_hex(), sha256_hex(text));
}

TEST(Sha256Stream, EmptyInputAndRestartAfterFinish) {
    Sha256Stream stream;
    EXPECT_EQ(stream.finish_hex(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    stream.update("abc");
    EXPECT_EQ(stream.finish_hex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Nothing was added since the last finish, so "abc" must be gone.
    EXPECT_EQ(stream.finish_hex(), sha256_hex(""));
}

}  // namespace
}  // namespace ombrix::core::sha256_stream_test
