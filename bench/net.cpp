// Fetches from the local HTTPS test server through curl, as plugins, the
// marketplace and the updater do.
//   net [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The median of single fetches, curl's start included.
double median_fetch_ms(int runs) {
    const std::string url = g_server->url("/large");
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        fetch_or_die(url);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double median_curl_version_ms(int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (std::system("curl --version >/dev/null 2>&1") != 0) return -1;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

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
    // For reading the goal on a busy machine: curl's own start alone.
    std::printf("curl --version alone: %.1f ms median\n", median_curl_version_ms(15));
    std::printf("goal local_fetch_1mib: %.1f ms (target < 40 ms)\n", median_fetch_ms(31));
    g_server.reset();
    return 0;
}
