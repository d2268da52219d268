/*
 * Runs a small HTTPS server on the loopback address with a thread of its own. HttpsServer::start
 * makes the certificate, stores it in a temporary folder, builds Impl and calls listen, which
 * queues the accept loop and then starts the thread. Each connection gets its own coroutine, which
 * logs a request, looks up its Route and writes the answer. The route table and the request log
 * are shared with the caller's thread, so both are used under one mutex once the thread runs.
 */
#include "ombrix/net/testing/https_server.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "test_certificate.hpp"

namespace ombrix::net::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Stream = asio::ssl::stream<tcp::socket>;

namespace {

// The special answers that a canned Response cannot express.
enum class Behaviour { Canned, Stall, Truncate };

// Answers are shared, not copied, between the route table and the requests
// being served: a large body is made once and written from where it lies.
struct Route {
    Behaviour behaviour = Behaviour::Canned;
    // Not null by default, because serve dereferences it for canned answers; Stall and Truncate
    // routes leave it empty and unused.
    std::shared_ptr<const Response> response = std::make_shared<const Response>();
};

Route canned(Response response) {
    return {Behaviour::Canned, std::make_shared<const Response>(std::move(response))};
}

// Repeats a 75-byte line and cuts the last copy to fit: 100 bytes are one full line and the first
// 25 bytes of the next. Zero gives an empty body.
std::string large_body(size_t bytes) {
    std::string out;
    out.reserve(bytes);
    static constexpr std::string_view kLine =
        "The quick brown fox jumps over the lazy dog; 0123456789 ombrix large body.\n";
    while (out.size() < bytes)
        out.append(kLine.substr(0, std::min(kLine.size(), bytes - out.size())));
    return out;
}

// Without a "?" find returns npos and substr keeps the whole target. The result points into the
// target's storage and must not outlive it.
std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// Parsing stops at the first character that is not a digit, so "bytes=12&x" gives 12. No digits or
// a number too large for size_t gives nullopt, and route_for then uses 1 MiB.
std::optional<size_t> query_bytes(std::string_view target) {
    size_t at = target.find("bytes=");
    if (at == std::string_view::npos) return std::nullopt;
    size_t value = 0;
    auto digits = target.substr(at + 6);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

class HttpsServer::Impl {
public:
    Impl(TestCertificate cert, std::filesystem::path folder)
        : ssl_(asio::ssl::context::tls_server), acceptor_(io_), folder_(std::move(folder)) {
        // These overloads throw on failure, which start() turns into an error result. The
        // certificate goes first, so the key is checked against it.
        ssl_.use_certificate_chain(asio::buffer(cert.certificate_pem));
        ssl_.use_private_key(asio::buffer(cert.private_key_pem), asio::ssl::context::pem);
        // No lock is needed here: the server thread does not exist until listen().
        routes_["/ok"] = canned({.body = "hello from ombrix\n"});
        routes_["/missing"] = canned({.status = 404, .body = "not found\n"});
        routes_["/redirect"] = canned({.status = 302, .headers = {{"Location", "/ok"}}});
        routes_["/redirect-file"] =
            canned({.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
        routes_["/stall"] = {.behaviour = Behaviour::Stall};
        routes_["/truncated"] = {.behaviour = Behaviour::Truncate};
        routes_["/latin1"] = canned({.body = "caf\xe9\n"});
    }

    ~Impl() {
        // The order matters: stop() makes run() return, and join() then waits for the thread, so
        // nothing uses the members while they are destroyed. The thread is not joinable if
        // listen() failed or was never called.
        io_.stop();
        if (thread_.joinable()) thread_.join();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    core::VoidResult listen() {
        boost::system::error_code ec;
        // Port 0 lets the system pick a free port, which is read back into port_ once the listener
        // is up. Each step below runs only if the one before it succeeded, so ec holds the first
        // failure.
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return core::fail("cannot listen on 127.0.0.1: " + ec.message());
        port_ = acceptor_.local_endpoint().port();
        // The loop must be queued before the thread starts, because run() returns at once when it
        // has no work. After that the pending accept keeps it running.
        asio::co_spawn(io_, accept_loop(), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
        return {};
    }

    // Written before the server thread starts and only read later, so neither port_ nor ca_path_
    // needs the mutex.
    uint16_t port_ = 0;
    std::filesystem::path ca_path_;
    std::filesystem::path folder_path() const { return folder_; }

    // A request already being served keeps its own reference to the old response, so replacing a
    // route does not disturb it.
    void set_route(std::string path, Response response) {
        std::lock_guard lock(mutex_);
        routes_[std::move(path)] = canned(std::move(response));
    }

    std::vector<RequestRecord> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    asio::awaitable<void> accept_loop() {
        while (true) {
            // as_tuple delivers the error as a value instead of an exception. A failed accept ends
            // the loop, while open connections carry on.
            auto [ec, socket] =
                co_await acceptor_.async_accept(asio::as_tuple(asio::use_awaitable));
            if (ec) co_return;
            asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
        }
    }

    // Matches the exact path without its query. The table is searched first, so a route set for
    // "/large" wins over the generated body. The Route is returned by value, so the lock is
    // released before anything is written to the network.
    Route route_for(std::string_view target) {
        std::lock_guard lock(mutex_);
        auto path = std::string(path_of(target));
        if (auto it = routes_.find(path); it != routes_.end()) return it->second;
        if (path == "/large") {
            size_t bytes = query_bytes(target).value_or(1u << 20);
            // try_emplace adds an entry only for a new size, so the body is built once and later
            // requests for that size share it.
            auto [it, made] = large_bodies_.try_emplace(bytes);
            if (made) it->second = canned({.body = large_body(bytes)});
            return it->second;
        }
        return canned({.status = 404, .body = "not found\n"});
    }

    asio::awaitable<void> serve(tcp::socket socket) {
        // Small records (the session tickets, then a short answer) must not
        // wait for the client's delayed acknowledgement: without this, Nagle's
        // algorithm holds the answer back for up to 40 ms.
        boost::system::error_code ignored_option;
        socket.set_option(tcp::no_delay(true), ignored_option);
        Stream stream(std::move(socket), ssl_);
        try {
            co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
            // Lives outside the loop because a read may take in bytes of the next request, which
            // the next pass needs.
            beast::flat_buffer buffer;
            while (true) {
                http::request<http::string_body> request;
                co_await http::async_read(stream, buffer, request, asio::use_awaitable);
                // Logged before the answer is chosen, so stalled and truncated requests count too,
                // and a client that has its answer finds its request in the log.
                record(request);
                // This copy shares ownership of the response, whose bytes must stay in place until
                // the write below has finished.
                Route route = route_for(request.target());
                if (route.behaviour == Behaviour::Stall) {
                    // Holds the connection open without an answer until the client's own time
                    // limit ends the request. The wait does not hold up other connections, since
                    // only this coroutine is suspended.
                    asio::steady_timer forever(io_, std::chrono::hours(1));
                    co_await forever.async_wait(asio::use_awaitable);
                    co_return;
                }
                if (route.behaviour == Behaviour::Truncate) {
                    // Written by hand because prepare_payload() would announce the real length.
                    // The client is promised 1000 bytes and gets 100.
                    std::string raw =
                        "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
                        std::string(100, 'x');
                    co_await asio::async_write(stream, asio::buffer(raw), asio::use_awaitable);
                    // Closes the TCP socket under the TLS layer, so the body breaks off with 900
                    // bytes missing.
                    stream.next_layer().close();
                    co_return;
                }
                const Response& canned_answer = *route.response;
                // span_body only points at the canned bytes, so even a large body is not copied
                // into the message.
                http::response<http::span_body<const char>> response;
                response.version(request.version());
                response.result(static_cast<unsigned>(canned_answer.status));
                for (const auto& [name, value] : canned_answer.headers) {
                    response.set(name, value);
                }
                response.body() = {canned_answer.body.data(), canned_answer.body.size()};
                // keep_alive() chooses the Connection header by HTTP version, and
                // prepare_payload() takes Content-Length from the body, so both must already be
                // set.
                response.keep_alive(request.keep_alive());
                response.prepare_payload();
                co_await http::async_write(stream, response, asio::use_awaitable);
                if (!request.keep_alive()) break;
            }
            boost::system::error_code ignored;
            stream.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
        } catch (const std::exception&) {
            // The client went away or spoke nonsense; nothing to do.
        }
    }

    // The strings are copied because the request is gone after this pass of the loop. The record
    // is built before the lock is taken, which keeps the locked part short.
    void record(const http::request<http::string_body>& request) {
        RequestRecord rec;
        rec.method = std::string(request.method_string());
        rec.target = std::string(request.target());
        for (const auto& field : request) {
            rec.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(rec));
    }

    // Declared before acceptor_, which is built from it and must be destroyed before it.
    asio::io_context io_;
    asio::ssl::context ssl_;
    tcp::acceptor acceptor_;
    std::filesystem::path folder_;
    std::thread thread_;
    // Guards routes_, large_bodies_ and requests_ (the server thread and the test thread).
    mutable std::mutex mutex_;
    std::map<std::string, Route, std::less<>> routes_;
    std::map<size_t, Route> large_bodies_;  // "/large" answers by size
    std::vector<RequestRecord> requests_;
};

core::Result<std::unique_ptr<HttpsServer>> HttpsServer::start() {
    auto cert = make_test_certificate();
    if (!cert) return std::unexpected(cert.error());
    std::error_code ec;
    // The process id and a random number keep test programs that run side by side apart.
    auto folder =
        std::filesystem::temp_directory_path(ec) / ("ombrix-https-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(std::random_device{}()));
    // create_directories returns false for a folder that already exists, so a name clash is an
    // error and another server's folder is not reused.
    if (ec || !std::filesystem::create_directories(folder, ec)) {
        return core::fail("cannot make a folder for the test certificate");
    }
    auto ca_path = folder / "ca.pem";
    {
        // Leaving this block flushes and closes the file before a client is pointed at it.
        std::ofstream out(ca_path, std::ios::binary);
        out << cert->certificate_pem;
        if (!out) return core::fail("cannot write the test certificate");
    }
    std::unique_ptr<Impl> impl;
    try {
        impl = std::make_unique<Impl>(std::move(*cert), folder);
    } catch (const std::exception& e) {
        // No Impl exists yet to remove the folder. Once it does, its destructor removes it, also
        // when listen() fails.
        std::filesystem::remove_all(folder, ec);
        return core::fail(std::string("cannot set up TLS: ") + e.what());
    }
    impl->ca_path_ = ca_path;
    if (auto ok = impl->listen(); !ok) return std::unexpected(ok.error());
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<HttpsServer>(new HttpsServer(std::move(impl)));
}

HttpsServer::HttpsServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
HttpsServer::~HttpsServer() = default;

uint16_t HttpsServer::port() const {
    return impl_->port_;
}

std::string HttpsServer::url(std::string_view path_and_query) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port_) + std::string(path_and_query);
}

const std::filesystem::path& HttpsServer::ca_bundle() const {
    return impl_->ca_path_;
}

std::vector<std::pair<std::string, std::string>> HttpsServer::curl_env() const {
    return {{"CURL_CA_BUNDLE", impl_->ca_path_.string()}};
}

// The final 1 replaces a value that is already set.
void HttpsServer::export_ca_bundle() const {
    ::setenv("CURL_CA_BUNDLE", impl_->ca_path_.c_str(), 1);
}

void HttpsServer::set_route(std::string path, Response response) {
    impl_->set_route(std::move(path), std::move(response));
}

std::vector<RequestRecord> HttpsServer::requests() const {
    return impl_->requests();
}

// Works on a copy of the log. "/ok?x=1" counts for "/ok", but a `path` that itself holds a query
// matches nothing.
size_t HttpsServer::request_count(std::string_view path) const {
    size_t n = 0;
    for (const auto& r : impl_->requests()) {
        if (path_of(r.target) == path) ++n;
    }
    return n;
}

}  // namespace ombrix::net::testing
