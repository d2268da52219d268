// Encrypted payloads: any bytes are refused with a message or decrypt; a
// payload made from the input decrypts back to it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ombrix/vault/crypto.hpp"

using namespace ombrix::vault;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The fuzz build derives keys with a single round (vault/src/crypto.cpp),
    // so the two derivations per input cost next to nothing.
    auto plain = crypto::decrypt_payload(bytes, "fuzz");
    if (!plain && plain.error().message().empty()) std::abort();
    if (size <= 4096) {
        auto payload = crypto::encrypt_payload(bytes, "fuzz");
        if (!payload || !crypto::is_encrypted_payload(*payload)) std::abort();
        auto back = crypto::decrypt_payload(*payload, "fuzz");
        if (!back || *back != bytes) std::abort();
    }
    return 0;
}
