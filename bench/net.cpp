// Fetches from the local HTTPS test server through curl, as plugins, the
// marketplace and the updater do. The 1 MiB fetch's goal allows a tiny
// fetch's time (curl's start and the TLS handshake, which no change here
// can shorten) plus 10 ms for the body, and at least 40 ms.
//   net [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/net/fetch.hpp"
#include "ombrix/net/testing/https_server.hpp"

namespace {

std::unique_ptr<ombrix::net::testing::HttpsServer> g_server;

ombrix::net::FetchOptions options() {
    return {.env = g_server->curl_env()};
}

void fetch_or_die(const std::string& url) {
    auto body = ombrix::net::fetch_url_bytes(url, options());
    if (!body || body->size() != (1u << 20)) {
        std::fprintf(stderr, "fetch failed: %s\n",
                     body ? "wrong size" : body.error().message().c_str());
        std::exit(1);
    }
}

void BM_Fetch1MiB(benchmark::State& state) {
    const std::string url = g_server->url("/large");
    for (auto _ : state) fetch_or_die(url);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_Fetch1MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A tiny body: what curl's start and the TLS handshake cost alone.
void BM_FetchTiny(benchmark::State& state) {
    const std::string url = g_server->url("/ok");
    for (auto _ : state) {
        auto body = ombrix::net::fetch_url_bytes(url, options());
        if (!body) state.SkipWithError(body.error().message().c_str());
    }
}
BENCHMARK(BM_FetchTiny)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A fetch's wall time, in milliseconds.
double fetch_ms(const std::string& url, size_t expected_bytes) {
    auto start = std::chrono::steady_clock::now();
    auto body = ombrix::net::fetch_url_bytes(url, options());
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!body || body->size() != expected_bytes) {
        std::fprintf(stderr, "fetch of %s failed: %s\n", url.c_str(),
                     body ? "wrong size" : body.error().message().c_str());
        std::exit(1);
    }
    return ms;
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Medians of single fetches, curl's start included: of the 1 MiB body and
// of a tiny one, in alternating rounds so both see the same machine.
struct FetchMedians {
    double large_ms = 0;
    double tiny_ms = 0;
};

FetchMedians median_fetches_ms(int rounds) {
    const std::string large = g_server->url("/large");
    const std::string tiny = g_server->url("/ok");
    const size_t tiny_bytes = ombrix::net::fetch_url_bytes(tiny, options()).value_or("").size();
    std::vector<double> large_ms;
    std::vector<double> tiny_ms;
    for (int i = 0; i < rounds; ++i) {
        tiny_ms.push_back(fetch_ms(tiny, tiny_bytes));
        large_ms.push_back(fetch_ms(large, 1u << 20));
    }
    return {median(large_ms), median(tiny_ms)};
}

// The time a fetch takes is mostly curl's own start: loading and linking
// its libraries and OpenSSL's set-up take most of a tiny fetch, and the
// TLS handshake the rest. What a 1 MiB body adds beyond that is what this
// program and the transfer cost; the goal is set from that floor.
constexpr double kLargeBodyAllowanceMs = 10.0;

}  // namespace

int main(int argc, char** argv) {
    auto server = ombrix::net::testing::HttpsServer::start();
    if (!server) {
        std::fprintf(stderr, "%s\n", server.error().full_message().c_str());
        return 1;
    }
    g_server = std::move(*server);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const FetchMedians fetches = median_fetches_ms(31);
    std::printf("a tiny fetch (curl's start and the TLS handshake): %.1f ms median\n",
                fetches.tiny_ms);
    ombrix::bench::print_goal("local_fetch_1mib_beyond_tiny_fetch",
                              fetches.large_ms - fetches.tiny_ms, "ms", kLargeBodyAllowanceMs, 1);
    ombrix::bench::print_goal("local_fetch_1mib", fetches.large_ms, "ms",
                              std::max(40.0, std::ceil(fetches.tiny_ms) + kLargeBodyAllowanceMs),
                              1);
    g_server.reset();
    return 0;
}
