/*
 * Builds a short-lived self-signed certificate with OpenSSL and returns it and its private key as
 * PEM text. The fields and extensions are filled in first and the signature comes last, because it
 * covers them all. Owning pointers free the key, certificate, extensions and buffers on every
 * return.
 */
#include "test_certificate.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace ombrix::net::testing {

namespace {

// The free function is a template argument, so the deleter holds no state.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// The data belongs to the BIO and has no terminating zero, so it is copied by length while the BIO
// is alive.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// The certificate is passed as both issuer and subject because it signs itself. "hash" is computed
// from its public key, which must be set before this call. X509_add_ext stores a copy, so ext
// still frees its own.
bool add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

core::Result<TestCertificate> make_test_certificate() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return core::fail("cannot make a test key");
    CertPtr cert(X509_new());
    if (!cert) return core::fail("cannot make a test certificate");
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the positive serial within 16 bytes in DER, for example 0xff
    // becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // Points into the certificate, so it must not be freed; X509_set_issuer_name copies it.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    bool ok = add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
              add_extension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
              add_extension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
              add_extension(cert.get(), NID_subject_key_identifier, "hash");
    if (!ok || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return core::fail("cannot sign the test certificate");
    }
    BioPtr cert_bio(BIO_new(BIO_s_mem()));
    BioPtr key_bio(BIO_new(BIO_s_mem()));
    if (!cert_bio || !key_bio || PEM_write_bio_X509(cert_bio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1) {
        return core::fail("cannot write the test certificate");
    }
    return TestCertificate{bio_text(cert_bio.get()), bio_text(key_bio.get())};
}

}  // namespace ombrix::net::testing
