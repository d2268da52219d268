#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "ombrix/core/error.hpp"
#include "ombrix/net/fetch.hpp"
#include "ombrix/update/release.hpp"

namespace ombrix::update {

struct DownloadOptions {
    // curl and its environment; time limits and user agent are set here.
    // Default: "/usr/bin/curl".
    net::FetchOptions fetch = {.curl_program = "/usr/bin/curl"};
    // Largest archive accepted. Default 2 GiB.
    size_t max_bytes = size_t{2} << 30;
    // The whole transfer's time limit. Default 600 s.
    std::chrono::seconds max_time{600};
};

// Fetches the release archive into `destination`, streaming it through
// SHA-256 into "<destination>.part", which is renamed to `destination` only
// when its digest equals the feed's `sha256` (trimmed, either case). So a
// mismatch, a truncated transfer or a full disk never leaves a file at
// `destination`, and the partial file is removed.
//
// A release without a usable digest (absent, blank, not 64 hexadecimal
// digits) is refused before anything is fetched: "更新清单缺少有效的 SHA-256
// 校验值，已拒绝下载". The address is trimmed; http(s) goes to curl (10 s to
// connect, 600 s in all, user agent "Ombrix/<version>"); a "file://"
// address or an existing path is copied, but only when the feed itself was
// local (`FeedSource::Local`); anything else is refused with
// "更新安装包地址必须是 http:// 或 https://: {}".
// Failures: "复制本地安装包失败: {}", "调用 curl 下载更新包失败",
// "下载更新安装包失败: {}" (the cause in one line: the time limit, the size
// cap, a cut transfer, else curl's own text), "写入更新安装包失败: {}",
// "安装包 SHA-256 校验不匹配（预期 {}，实际 {}）".
core::VoidResult download_release_asset(const JsonRelease& release,
                                        const std::filesystem::path& destination,
                                        const DownloadOptions& options = {});

// The SHA-256 of a file as 64 lower-case hexadecimal digits, read in pieces
// (memory stays small whatever the size). Failure: "无法读取文件以校验
// SHA-256: {}".
core::Result<std::string> compute_file_sha256(const std::filesystem::path& path);

}  // namespace ombrix::update
