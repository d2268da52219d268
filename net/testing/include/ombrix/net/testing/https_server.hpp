#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::net::testing {

// A canned answer for one path.
struct Response {
    int status = 200;
    // Extra header lines (name, value); Content-Length is added.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// One request the server received.
struct RequestRecord {
    std::string method;
    std::string target;  // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
};

// An HTTPS server on 127.0.0.1 for tests and benchmarks, on a thread of its
// own. Each server makes a fresh self-signed certificate (for "localhost"
// and 127.0.0.1) and writes it to a temporary file; curl trusts it through
// CURL_CA_BUNDLE (`curl_env()`, or `export_ca_bundle()` for code that
// starts curl with the inherited environment).
//
// Built-in routes:
//   /ok             200, "hello from ombrix\n"
//   /missing        404
//   /redirect       302 to /ok
//   /redirect-file  302 to file:///etc/passwd
//   /stall          accepts the request and never answers
//   /truncated      announces 1000 body bytes, sends 100, closes
//   /latin1         200, "caf\xe9\n" (not UTF-8)
//   /large          200, 1 MiB of text; /large?bytes=N for N bytes
// Any other path answers 404 unless `set_route` added it. Routes set later
// replace built-ins of the same path.
class HttpsServer {
public:
    // Listens on a free port. Fails when the certificate, the listener or the
    // temporary folder cannot be made.
    static core::Result<std::unique_ptr<HttpsServer>> start();

    // Stops the thread, drops open connections, removes the certificate.
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    uint16_t port() const;

    // "https://127.0.0.1:<port>" followed by `path_and_query` (which starts
    // with "/").
    std::string url(std::string_view path_and_query) const;

    // The PEM file of the certificate.
    const std::filesystem::path& ca_bundle() const;

    // {"CURL_CA_BUNDLE", ca_bundle()} for FetchOptions::env.
    std::vector<std::pair<std::string, std::string>> curl_env() const;

    // Sets CURL_CA_BUNDLE in this process's environment (test programs only:
    // call it before starting threads that read the environment).
    void export_ca_bundle() const;

    // Answers `path` (without query) with `response` from now on.
    void set_route(std::string path, Response response);

    // Requests received so far, in order of arrival.
    std::vector<RequestRecord> requests() const;

    // How many requests asked for `path` (query ignored).
    size_t request_count(std::string_view path) const;

    class Impl;

private:
    explicit HttpsServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::net::testing
