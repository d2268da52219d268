#pragma once

#include <string>

#include "ombrix/core/error.hpp"

namespace ombrix::net::testing {

struct TestCertificate {
    std::string certificate_pem;
    std::string private_key_pem;
};

// A fresh P-256 key and a self-signed certificate for "localhost" and
// 127.0.0.1, valid from an hour ago for a day.
core::Result<TestCertificate> make_test_certificate();

}  // namespace ombrix::net::testing
