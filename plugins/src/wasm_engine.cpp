/*
 * Runs a WebAssembly component plugin in Node.js child processes. create settles the Node program,
 * the host folder and the cache folder; execute reads the entry file, prepare has a first child
 * transpile it into a cache entry named by a hash, and a second child runs that entry. Both
 * children report in JSON lines, and the run child may ask for downloads before it ends with an
 * error or a "done" message whose value becomes the actions. A child that ends without such a
 * message is explained by child_failure. The cache is shared by runs and processes, so new entries
 * enter it by rename.
 */
#include "ombrix/plugins/wasm_engine.hpp"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "node_child.hpp"
#include "ombrix/core/child_process.hpp"
#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/uuid.hpp"
#include "run_checks.hpp"

#ifndef OMBRIX_WASM_HOST_DIR
#define OMBRIX_WASM_HOST_DIR ""
#endif

// Sections: locating Node.js and the cache · the Node.js command line ·
// transpiling into the cache · running a component.

namespace ombrix::plugins {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Each prefix names the phase that failed; errors the child reports choose theirs through
// stage_prefix.
constexpr std::string_view kInitFailed = "Node.js Engine 初始化失败: ";
constexpr std::string_view kLoadFailed = "加载 Wasm Component 失败: ";
constexpr std::string_view kInstantiateFailed = "实例化 Wasm Component 失败: ";
constexpr std::string_view kCallFailed = "调用 Wasm Component run() 失败: ";
// Room for a 16 MiB action list written as a JSON string with escapes.
constexpr size_t kMaxMessageBytes = 100 * 1024 * 1024;
// For a child that closed its channel without a usable message: it gets this long to exit by
// itself, since its wait status then goes into the error text.
constexpr milliseconds kExitGrace{2000};

// ---------------------------------------------------------------------------
// Locating Node.js and the cache

std::optional<fs::path> find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    return core::find_program(name, path);
}

// At most `limit` bytes of the first line of `text`, cut at a character
// boundary and marked with "…" when something was left out: an error that
// quotes its whole input stays one short line.
std::string one_short_line(std::string_view text, size_t limit = 300) {
    // Trimming comes first so that a final newline does not count as omitted text: "boom\n" gives
    // "boom", but "boom\nat x" gives "boom…".
    text = core::trim(text);
    const size_t newline = text.find('\n');
    bool cut = newline != std::string_view::npos;
    if (cut) text = core::trim(text.substr(0, newline));
    if (text.size() > limit) {
        // Steps back to the start of a split character. With a limit of 300 and a three-byte
        // character starting at byte 299, the cut moves to 299. The mark is added on top of the
        // limit.
        size_t end = limit;
        while (end > 0 && !core::is_char_boundary(text, end)) --end;
        text = text.substr(0, end);
        cut = true;
    }
    std::string out = core::without_control_characters(text);
    if (cut) out += "…";
    return out;
}

std::string last_output_line(const std::string& output) {
    // Without this trim, output ending in a newline would give an empty last line. The output is
    // capped, so this is the last line kept, which need not be the last one written.
    std::string_view text = core::trim(output);
    const size_t newline = text.rfind('\n');
    if (newline != std::string_view::npos) text.remove_prefix(newline + 1);
    return one_short_line(text);
}

// The major version `node --version` reports, with the whole text.
std::optional<int> node_major_version(const fs::path& node, std::string& text) {
    auto child = detail::NodeChild::start(
        {.program = node, .args = {"--version"}, .cpu_limit = std::chrono::seconds(5)});
    if (!child) return std::nullopt;
    std::string line;
    // next_line is what collects the output, so it is called although --version sends no messages.
    // The loop ends when the channel closes or a five-second wait brings no line.
    while (child->next_line(std::chrono::seconds(5), 1024, line) == detail::ChildEvent::Line) {}
    child->finish(kExitGrace);
    text = std::string(core::trim(child->output()));
    // "v22.3.0" gives 22, because atoi stops at the first dot. The text is filled in even when it
    // is no version, so the caller can quote it; it stays untouched when the child could not
    // start.
    if (text.size() < 2 || text[0] != 'v') return std::nullopt;
    return std::atoi(text.c_str() + 1);
}

// ---------------------------------------------------------------------------
// The Node.js command line

std::vector<std::string> node_base_flags(const WasmLimits& limits) {
    // With the permission model on, files, workers and addons are closed to the child until a flag
    // grants them. The heap limit counts megabytes, the memory limit WebAssembly pages of 64 KiB,
    // so 1024 pages are 64 MiB. Callers append their grants before the script path, because Node
    // passes what follows the script to the script itself.
    return {
        "--no-warnings",
        "--experimental-permission",
        fmt::format("--max-old-space-size={}", limits.max_old_space_mb),
        fmt::format("--wasm-max-mem-pages={}", limits.max_memory_pages),
    };
}

// Node reads a comma as a separator between paths of one permission flag.
bool usable_in_permission_flag(const fs::path& path) {
    return path.string().find(',') == std::string::npos;
}

std::string folder_grant(std::string_view flag, const fs::path& folder) {
    // The star covers everything below the folder at any depth, which the host needs for its
    // node_modules tree.
    return fmt::format("{}={}/*", flag, folder.string());
}

std::string seconds_text(milliseconds duration) {
    return fmt::format("{:g} s", std::chrono::duration<double>(duration).count());
}

// Accepts only a JSON object with a string "type". Callers treat anything else like a child that
// ended without answering.
std::optional<core::Json> parse_message(const std::string& line) {
    auto json = core::parse_json_strict(line);
    if (!json || !json->is_object()) return std::nullopt;
    auto type = json->find("type");
    if (type == json->end() || !type->is_string()) return std::nullopt;
    return std::move(*json);
}

// A missing member and one of another type both read as empty text, so a malformed message cannot
// throw here.
std::string string_member(const core::Json& message, std::string_view key) {
    auto it = message.find(key);
    if (it == message.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string_view stage_prefix(std::string_view stage) {
    if (stage == "load") return kLoadFailed;
    if (stage == "instantiate") return kInstantiateFailed;
    // An unknown or missing stage counts as a failed call.
    return kCallFailed;
}

}  // namespace

fs::path wasm_host_dir_for_program(const fs::path& program) {
    // An installed copy: <install>/bin/ombrix beside <install>/share/ombrix.
    const fs::path installed =
        program.parent_path().parent_path() / "share" / "ombrix" / "wasm-host";
    std::error_code ec;
    // For "/opt/x/bin/ombrix" this looks in /opt/x/share/ombrix/wasm-host. An empty program path
    // would turn that into a path relative to the working directory, so it goes straight to the
    // folder fixed at build time.
    if (!program.empty() && fs::is_regular_file(installed / "host.mjs", ec)) return installed;
    return fs::path(OMBRIX_WASM_HOST_DIR);
}

fs::path default_wasm_host_dir() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the empty path selects the build-time folder.
    return wasm_host_dir_for_program(ec ? fs::path() : program);
}

fs::path default_wasm_cache_dir() {
    // Relative values are passed over, here and for HOME, so the cache never depends on the
    // working directory.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "ombrix" / "wasm";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return fs::path(home) / ".cache" / "ombrix" / "wasm";
    }
    // The empty path tells create that no cache folder could be found.
    return {};
}

std::expected<WasmPluginEngine, std::string> WasmPluginEngine::create(PluginEngineOptions options) {
    // This refers into options, so it must not be read after options is moved at the end; the
    // three paths are copied out before that.
    const WasmRuntimeSetup& setup = options.wasm_runtime;
    fs::path node = setup.node_program;
    if (node.empty()) {
        auto found = find_on_path("node");
        // Some Linux distributions install the program under this name.
        if (!found) found = find_on_path("nodejs");
        if (!found) {
            return std::unexpected(fmt::format("{}未找到 Node.js (需要 Node.js {} 或更高版本)",
                                               kInitFailed, kMinimumNodeMajor));
        }
        node = *found;
    }
    fs::path host_dir = setup.host_dir.empty() ? default_wasm_host_dir() : setup.host_dir;
    std::error_code ec;
    // Checked up front so that an incomplete installation is reported here and not as a crash of a
    // child. The Node version is not probed at this point: child_failure asks for it once a child
    // has failed, which spares a working setup the extra process.
    if (host_dir.empty() || !fs::is_regular_file(host_dir / "host.mjs", ec) ||
        !fs::is_directory(host_dir / "node_modules" / "@bytecodealliance" / "jco-transpile", ec)) {
        return std::unexpected(
            fmt::format("{}WebAssembly 主机程序不完整: {} (请运行 scripts/setup)", kInitFailed,
                        core::quoted_path(host_dir)));
    }
    fs::path cache_dir = setup.cache_dir.empty() ? default_wasm_cache_dir() : setup.cache_dir;
    if (cache_dir.empty()) {
        return std::unexpected(fmt::format("{}找不到缓存目录 (HOME 未设置)", kInitFailed));
    }
    // The names later added below the cache folder, a hex hash or ".staging-" with six characters,
    // bring no comma of their own, so testing the folder covers them too.
    if (!usable_in_permission_flag(host_dir) || !usable_in_permission_flag(cache_dir)) {
        return std::unexpected(fmt::format("{}路径中不能含有逗号", kInitFailed));
    }
    // Node resolves its main script to the real path, and a grant written through a symbolic link
    // would not match that.
    host_dir = core::canonical_or_same(host_dir);
    return WasmPluginEngine(std::move(options), std::move(node), std::move(host_dir),
                            std::move(cache_dir));
}

PluginRunResult WasmPluginEngine::execute(const PluginManifest& manifest, std::string_view input,
                                          const PluginContext& context) {
    // Used for the error text only; the file that is read is the resolved entry below.
    const auto path = options_.plugin_folder / manifest.entry_script;
    auto read_error = [&](const std::string& reason) {
        return std::unexpected(
            fmt::format("读取 Wasm 组件 {} 失败: {}", core::quoted_path(path), reason));
    };
    auto entry = detail::resolve_entry_file(options_.plugin_folder, manifest.entry_script);
    if (!entry) return read_error(entry.error().message());
    auto bytes = core::read_file_bytes(*entry);
    if (!bytes) return read_error(bytes.error().message());
    return execute_wasm_bytes(manifest, *bytes, input, context);
}

// A child that ended without its last message: an old Node.js, a crash, a
// killed process.
std::string WasmPluginEngine::child_failure(const std::string& stage_prefix,
                                            const std::string& status, const std::string& output) {
    // The version comes first because an old Node.js may reject the flags or the host script, and
    // its own message would hide the cause. This starts another child, so it belongs on the
    // failure path only. The version stays empty when that child could not start.
    std::string version;
    if (auto major = node_major_version(node_, version); !major || *major < kMinimumNodeMajor) {
        return fmt::format("{}需要 Node.js {} 或更高版本 (当前 {})", kInitFailed, kMinimumNodeMajor,
                           version.empty() ? "未知" : version);
    }
    // The limits that end the process say which they were.
    if (status == fmt::format("signal {}", SIGXCPU)) {
        const auto cpu = options_.wasm.cpu.count();
        return fmt::format("{}CPU 时间超过 {} s 上限 (CPU time limit {} s)", stage_prefix, cpu,
                           cpu);
    }
    // V8's words for running out of its heap.
    if (output.find("heap out of memory") != std::string::npos ||
        output.find("Reached heap limit") != std::string::npos ||
        output.find("javascript OOM") != std::string::npos) {
        const unsigned heap = options_.wasm.max_old_space_mb;
        return fmt::format("{}JavaScript 堆超过 {} MB 上限 (JavaScript heap limit {} MB)",
                           stage_prefix, heap, heap);
    }
    // Last resort: the final line of output is quoted, or the wait status alone when nothing was
    // written.
    const std::string detail = last_output_line(output);
    if (detail.empty()) return fmt::format("{}Node.js 进程异常结束 ({})", stage_prefix, status);
    return fmt::format("{}Node.js 进程异常结束 ({}): {}", stage_prefix, status, detail);
}

// ---------------------------------------------------------------------------
// Transpiling into the cache

std::expected<fs::path, std::string> WasmPluginEngine::prepare(std::string_view bytes) {
    // The transpiler's version is hashed along with the bytes, so a changed plugin or a new
    // transpiler gets a new entry and stale output is not reused.
    const std::string key = core::sha256_hex(
        fmt::format("{}\n@bytecodealliance/jco-transpile@{}", bytes, kJcoTranspileVersion));
    const fs::path entry = cache_dir_ / key;
    std::error_code ec;
    // This file marks a usable entry; a hit returns without starting a child.
    if (fs::is_regular_file(entry / "component.js", ec)) return entry;

    auto cache_error = [&](const std::string& what) {
        return std::unexpected(
            fmt::format("{}无法写入缓存 {}: {}", kLoadFailed, core::quoted_path(cache_dir_), what));
    };
    if (auto made = core::create_dirs(cache_dir_); !made) {
        return cache_error(made.error().message());
    }
    // Later runs load code from this folder, so it is narrowed to its owner even when it already
    // existed.
    fs::permissions(cache_dir_, fs::perms::owner_all, fs::perm_options::replace, ec);
    // Staging lies inside the cache folder because rename works only within one file system.
    // mkdtemp replaces the X characters in place, hence the writable string.
    std::string staging_template = (cache_dir_ / ".staging-XXXXXX").string();
    if (::mkdtemp(staging_template.data()) == nullptr) {
        return cache_error(core::Error::from_errno(errno).message());
    }
    const fs::path staging(staging_template);  // mode 0700
    // Removes the staging folder on each way out. After a successful rename the path no longer
    // exists and there is nothing to remove. It holds a reference, so it must be declared after
    // the path.
    struct StagingCleanup {
        const fs::path& path;
        ~StagingCleanup() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{staging};
    if (auto written = core::write_file_atomic(staging / "component.wasm", bytes); !written) {
        return cache_error(written.error().message());
    }

    std::vector<std::string> args = node_base_flags(options_.wasm);
    // The transpiler itself runs a worker thread and a native minifier.
    args.push_back("--allow-worker");
    // The transpiler is a large WebAssembly program run once: compile it
    // quickly rather than well.
    args.push_back("--liftoff-only");
    args.push_back("--wasm-lazy-compilation");
    args.push_back("--allow-addons");
    args.push_back(folder_grant("--allow-fs-read", host_dir_));
    args.push_back(folder_grant("--allow-fs-read", staging));
    // The write grant names staging alone; finished entries are not part of it.
    args.push_back(folder_grant("--allow-fs-write", staging));
    args.push_back((host_dir_ / "host.mjs").string());
    args.push_back("transpile");
    args.push_back(staging.string());
    auto child = detail::NodeChild::start(
        {.program = node_, .args = std::move(args), .cpu_limit = options_.wasm.cpu});
    if (!child) {
        return std::unexpected(fmt::format("{}{}", kInitFailed, child.error().message()));
    }
    std::string line;
    // One message is expected from this child, so a single wait with the whole transpile limit is
    // enough.
    const auto event = child->next_line(options_.wasm.transpile, kMaxMessageBytes, line);
    if (event == detail::ChildEvent::Timeout) {
        child->finish(milliseconds(0));
        return std::unexpected(
            fmt::format("{}超时 ({})", kLoadFailed, seconds_text(options_.wasm.transpile)));
    }
    // A closed channel, an overlong line and a line that is no valid message all leave this empty
    // and are reported through child_failure.
    auto message = event == detail::ChildEvent::Line ? parse_message(line) : std::nullopt;
    // After its last message the child has nothing left to do.
    const std::string status = child->finish(message ? milliseconds(0) : kExitGrace);
    if (!message) {
        return std::unexpected(child_failure(std::string(kLoadFailed), status, child->output()));
    }
    const std::string type = string_member(*message, "type");
    if (type == "error") {
        return std::unexpected(fmt::format("{}{}", stage_prefix(string_member(*message, "stage")),
                                           one_short_line(string_member(*message, "message"))));
    }
    if (type != "done") {
        return std::unexpected(fmt::format("{}unexpected message from the host", kLoadFailed));
    }
    // The folder moves as a whole, so other processes see either no entry or a filled one. If
    // another run was first, rename fails on its non-empty folder; that entry has the same hash
    // and is used instead, and the cleanup drops ours.
    if (::rename(staging.c_str(), entry.c_str()) != 0) {
        // Another run may have put the same entry in place first.
        if (!fs::is_regular_file(entry / "component.js", ec)) {
            return cache_error(core::Error::from_errno(errno).message());
        }
    }
    return entry;
}

// ---------------------------------------------------------------------------
// Running a component

PluginRunResult WasmPluginEngine::execute_wasm_bytes(const PluginManifest& manifest,
                                                     std::string_view bytes, std::string_view input,
                                                     const PluginContext& context) {
    auto entry = prepare(bytes);
    if (!entry) return std::unexpected(entry.error());

    std::vector<std::string> args = node_base_flags(options_.wasm);
    // Unlike the transpile child, this one gets no write, worker or addon grant: it reads the host
    // folder and this one entry, and its input arrives over the message pipe.
    args.push_back(folder_grant("--allow-fs-read", host_dir_));
    args.push_back(folder_grant("--allow-fs-read", *entry));
    args.push_back((host_dir_ / "host.mjs").string());
    args.push_back("run");
    args.push_back(entry->string());
    auto child = detail::NodeChild::start(
        {.program = node_, .args = std::move(args), .cpu_limit = options_.wasm.cpu});
    if (!child) {
        return std::unexpected(fmt::format("{}{}", kInitFailed, child.error().message()));
    }

    core::Json request = core::Json::object();
    request["type"] = "run";
    request["input"] = core::to_valid_utf8(input);
    request["context"] = write_plugin_context(context);
    // A child that died at once shows up below as a closed channel.
    (void)child->send_line(core::write_json_compact(request));

    // Settled once before the loop, so an approval given or withdrawn during the run takes effect
    // with the next one.
    const auto fetch_refused = detail::network_refusal(manifest, options_.host);
    // Sums only the time spent waiting in next_line; downloads and replies fall outside the
    // measured span. With a limit of 10 s, a 4 s wait followed by a 20 s download still leaves 6
    // s.
    milliseconds used{0};
    std::string line;
    std::optional<core::Json> done;
    while (!done) {
        const auto waited_from = Clock::now();
        const auto event =
            child->next_line(options_.wasm.wall_clock - used, kMaxMessageBytes, line);
        used += std::chrono::duration_cast<milliseconds>(Clock::now() - waited_from);
        if (event == detail::ChildEvent::Timeout) {
            child->finish(milliseconds(0));
            return std::unexpected(
                fmt::format("{}超时 ({})", kCallFailed, seconds_text(options_.wasm.wall_clock)));
        }
        if (event == detail::ChildEvent::TooLong) {
            child->finish(milliseconds(0));
            return std::unexpected(fmt::format("{}返回的数据过大", kCallFailed));
        }
        auto message = event == detail::ChildEvent::Line ? parse_message(line) : std::nullopt;
        if (!message) {
            const std::string status = child->finish(kExitGrace);
            return std::unexpected(
                child_failure(std::string(kCallFailed), status, child->output()));
        }
        const std::string type = string_member(*message, "type");
        if (type == "fetch") {
            // Time spent downloading is not the plugin's.
            core::Json reply = core::Json::object();
            // A refusal is sent as an answer and does not end the run, so the plugin can handle
            // it. Permission is tested before the downloader, which is therefore not called for a
            // refused plugin.
            if (fetch_refused) {
                reply["ok"] = false;
                reply["error"] = std::string(*fetch_refused);
            } else if (!options_.host.fetch_text) {
                reply["ok"] = false;
                reply["error"] = "网络请求执行失败: 没有可用的下载器";
            } else {
                auto fetched = options_.host.fetch_text(string_member(*message, "url"));
                reply["ok"] = fetched.has_value();
                if (fetched) {
                    // JSON text must be valid UTF-8, which downloaded bytes need not be.
                    reply["value"] = core::to_valid_utf8(*fetched);
                } else {
                    reply["error"] = core::to_valid_utf8(fetched.error());
                }
            }
            (void)child->send_line(core::write_json_compact(reply));
        } else if (type == "error") {
            child->finish(milliseconds(0));
            return std::unexpected(fmt::format("{}{}",
                                               stage_prefix(string_member(*message, "stage")),
                                               one_short_line(string_member(*message, "message"))));
        } else if (type == "done") {
            // Ends the loop. A message of another type is passed over, and the wait for the next
            // one still counts against the limit.
            done = std::move(message);
        }
    }
    child->finish(milliseconds(0));

    const auto ok = done->find("ok");
    const std::string value = string_member(*done, "value");
    // Only a literal true is success. With "ok" missing, false or of another type, the value is
    // shown as the plugin's error text.
    if (ok == done->end() || !ok->is_boolean() || !ok->get<bool>()) {
        return std::unexpected(fmt::format("Wasm 插件返回错误: {}", value));
    }
    core::UuidGenerator ids;
    // The parser is given the run's limits; the check after it adds the vault test for node files.
    // A failure in either discards the whole list, so no partial result is returned.
    auto actions = read_plugin_actions(value, ids, options_.actions);
    if (!actions) {
        return std::unexpected(
            fmt::format("解析 Wasm 插件返回的 Action JSON 失败: {}", actions.error().message()));
    }
    if (auto checked = detail::check_run_output(*actions, options_); !checked) {
        return std::unexpected(checked.error());
    }
    return std::move(*actions);
}

}  // namespace ombrix::plugins
