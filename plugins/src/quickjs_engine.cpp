#include "ombrix/plugins/quickjs_engine.hpp"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <optional>

#include <fmt/format.h>

#include "node_child.hpp"
#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/uuid.hpp"
#include "run_checks.hpp"

namespace ombrix::plugins {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long past its deadline a script may take to stop on its own (the host
// checks the deadline between instructions) before its process is killed:
// a script stuck inside a built-in never gets there.
constexpr milliseconds kKillGrace{250};
// The host's exit once it has answered.
constexpr milliseconds kExitGrace{200};
// How long the host may take to start and set the engine up before the
// script begins (none of it is the script's time). Only a stuck machine
// takes this long.
constexpr milliseconds kStartLimit{30'000};
// The most time a run's approved downloads may add to its deadline, all
// together (each is bounded by the downloader's own limit too): beyond it
// a download counts as the script's time.
constexpr milliseconds kFetchAllowance{60'000};

constexpr std::string_view kScriptFailed = "QuickJS 脚本执行失败: ";
constexpr std::string_view kRunFailed = "QuickJS run() 调用失败: ";

std::string bytes_text(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} B", bytes);
}

// The actions a run collects, in order of arrival, within the limits.
struct Collected {
    const PluginEngineOptions* options = nullptr;
    PluginActions actions;
    size_t entries = 0;
    size_t bytes = 0;
    bool overflow = false;   // the answer outgrew its limits; the run fails
    bool too_large = false;  // ... its size limit, not its count
    core::UuidGenerator ids;

    // Whether that much more output would stay within the limits; when not,
    // the run has overflowed.
    bool fits(size_t entry_count, size_t byte_count) {
        if (overflow) return false;
        if (bytes + byte_count > options->actions.max_bytes) {
            too_large = true;
            overflow = true;
        } else if (entries + entry_count > options->actions.max_entries) {
            overflow = true;
        }
        return !overflow;
    }

    bool admit(size_t entry_count, size_t byte_count) {
        if (!fits(entry_count, byte_count)) return false;
        entries += entry_count;
        bytes += byte_count;
        return true;
    }

    // What the run is told when it overflowed: the limit it went over.
    std::string overflow_text() const {
        if (too_large) {
            return fmt::format(
                "插件返回的内容超过 {0} 上限 / plugin output larger than the {0} limit",
                bytes_text(options->actions.max_bytes));
        }
        return fmt::format("插件返回的 Action 过多 (上限 {} 项, {} MiB)",
                           options->actions.max_entries,
                           options->actions.max_bytes / (1024 * 1024));
    }
};

std::string seconds_text(milliseconds duration) {
    return fmt::format("{:g} s", std::chrono::duration<double>(duration).count());
}

// The engine's error in debug form ("Exception"), with the limit that ended
// the run, in both languages, or else the error's own text
// ("Exception: TypeError: x is not a function").
std::string exception_text(std::string_view limit, const QuickJsLimits& limits,
                           std::string_view message = {}) {
    if (limit == "time") {
        const std::string deadline = seconds_text(limits.deadline);
        return fmt::format("Exception (超时 {} / timed out after {})", deadline, deadline);
    }
    if (limit == "memory") {
        const std::string memory = bytes_text(limits.memory_bytes);
        return fmt::format("Exception (内存超过 {} 上限 / out of memory, limit {})", memory,
                           memory);
    }
    if (limit == "stack") {
        const std::string stack = bytes_text(limits.stack_bytes);
        return fmt::format("Exception (调用栈超过 {} 上限 / stack overflow, limit {})", stack,
                           stack);
    }
    if (!message.empty()) return fmt::format("Exception: {}", message);
    return "Exception";
}

// A host that ended without answering; one its CPU limit ended says so.
std::string ended_text(const std::string& status, std::chrono::seconds cpu_limit) {
    if (status == fmt::format("signal {}", SIGXCPU)) {
        return fmt::format(
            "Exception (CPU 时间超过 {0} s 上限，脚本进程已结束 / CPU time limit of {0} s reached, "
            "script process ended)",
            cpu_limit.count());
    }
    return fmt::format("Exception (脚本进程异常结束: {} / script process ended: {})", status,
                       status);
}

std::string text_member(const core::Json& message, const char* key) {
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

fs::path default_script_host() {
    std::error_code ec;
    const fs::path beside =
        fs::read_symlink("/proc/self/exe", ec).parent_path() / "ombrix-script-host";
    if (!ec && ::access(beside.c_str(), X_OK) == 0) return beside;
    return fs::path(OMBRIX_SCRIPT_HOST);
}

}  // namespace

PluginRunResult QuickJsPluginEngine::execute(const PluginManifest& manifest, std::string_view input,
                                             const PluginContext& context) {
    const auto path = options_.plugin_folder / manifest.entry_script;
    auto read_error = [&](const std::string& reason) {
        return std::unexpected(
            fmt::format("读取 QuickJS 插件 {} 失败: {}", core::quoted_path(path), reason));
    };
    auto entry = detail::resolve_entry_file(options_.plugin_folder, manifest.entry_script);
    if (!entry) return read_error(entry.error().message());
    auto source = core::read_file_utf8(*entry);
    if (!source) return read_error(source.error().message());
    return execute_js_source(manifest, *source, input, context);
}

PluginRunResult QuickJsPluginEngine::execute_js_source(const PluginManifest& manifest,
                                                       std::string_view source,
                                                       std::string_view input,
                                                       const PluginContext& context) {
    const QuickJsLimits& limits = options_.quickjs;
    const fs::path host =
        options_.script_host.empty() ? default_script_host() : options_.script_host;
    // The CPU limit only backs up the deadline below.
    const auto cpu =
        std::chrono::ceil<std::chrono::seconds>(limits.deadline) + std::chrono::seconds(2);
    auto child = detail::NodeChild::start({.program = host, .args = {}, .cpu_limit = cpu});
    if (!child)
        return std::unexpected(fmt::format("QuickJS 初始化失败: {}", child.error().message()));

    core::Json request = core::Json::object();
    request["source"] = core::to_valid_utf8(source);
    request["input"] = core::to_valid_utf8(input);
    request["context_json"] = write_plugin_context(context);
    request["canvas_write"] = manifest.has_capability(PluginCapability::CanvasWrite);
    request["asset_import"] = manifest.has_capability(PluginCapability::AssetLibraryImport);
    request["memory_bytes"] = limits.memory_bytes;
    request["stack_bytes"] = limits.stack_bytes;
    request["deadline_ms"] = limits.deadline.count();
    // A host that died at once shows up below as a closed channel.
    (void)child->send_line(core::write_json_compact(request));

    const auto fetch_refused = detail::network_refusal(manifest, options_.host);
    const size_t max_line = options_.actions.max_bytes + (1u << 20);
    Collected collected{.options = &options_};
    std::string_view failed_prefix = kScriptFailed;
    // The run is bounded by wall time from the moment the host says it
    // starts the script (the host's own start-up on a busy machine is not
    // the script's): our handling of its host calls counts too, so a script
    // cannot outlast its deadline by calling them in a loop. Only time
    // inside approved downloads is added, up to `kFetchAllowance`.
    bool script_started = false;
    Clock::time_point ends_at{};
    milliseconds fetch_time{0};
    std::optional<std::string> text;
    std::string line;
    for (bool done = false; !done;) {
        const auto now = Clock::now();
        const auto left = script_started
                              ? std::chrono::duration_cast<milliseconds>(ends_at + kKillGrace - now)
                              : kStartLimit;
        const auto event =
            left.count() > 0 ? child->next_line(left, max_line, line) : detail::ChildEvent::Timeout;
        if (event == detail::ChildEvent::Timeout) {
            child->finish(milliseconds(0));
            if (!script_started) {
                return std::unexpected(fmt::format("QuickJS 初始化失败: 脚本进程 {} 内未能启动",
                                                   seconds_text(kStartLimit)));
            }
            return std::unexpected(
                fmt::format("{}{}", failed_prefix, exception_text("time", limits)));
        }
        if (event == detail::ChildEvent::TooLong) {
            child->finish(milliseconds(0));
            collected.overflow = true;
            collected.too_large = true;
            break;
        }
        std::optional<core::Json> message;
        if (event == detail::ChildEvent::Line) {
            if (auto parsed = core::parse_json_strict(line); parsed && parsed->is_object()) {
                message = std::move(*parsed);
            }
        }
        if (!message) {
            const std::string status = child->finish(kExitGrace);
            return std::unexpected(fmt::format("{}{}", failed_prefix, ended_text(status, cpu)));
        }
        const std::string type = text_member(*message, "type");
        if (type == "notify") {
            std::string notice = text_member(*message, "text");
            if (collected.admit(1, notice.size())) {
                collected.actions.push_back(Notify{.text = std::move(notice)});
            }
        } else if (type == "node" || type == "edge") {
            const std::string json = text_member(*message, "json");
            // Room is checked before the text is parsed: output past the
            // limits is never read.
            bool ok = collected.fits(2, json.size());
            if (ok && type == "node") {
                auto node = canvas::read_canvas_node(json, collected.ids);
                ok = node && collected.admit(2, json.size());
                if (ok) collected.actions.push_back(AddNodes{.nodes = {std::move(*node)}});
            } else if (ok) {
                auto edge = canvas::read_canvas_edge(json, collected.ids);
                ok = edge && collected.admit(2, json.size());
                if (ok) collected.actions.push_back(AddEdges{.edges = {std::move(*edge)}});
            }
            if (!collected.overflow) {
                core::Json answer = core::Json::object();
                answer["ok"] = ok;
                (void)child->send_line(core::write_json_compact(answer));
            }
        } else if (type == "asset") {
            std::string name = text_member(*message, "name");
            std::string json = text_member(*message, "json");
            if (collected.admit(1, name.size() + json.size())) {
                collected.actions.push_back(
                    ImportAssetPack{.pack_name = std::move(name), .json = std::move(json)});
            }
        } else if (type == "fetch") {
            std::string answer;
            if (fetch_refused) {
                answer = fmt::format("ERR: {}", *fetch_refused);
            } else if (!options_.host.fetch_text) {
                answer = "ERR: 网络请求执行失败: 没有可用的下载器";
            } else {
                const auto fetch_started = Clock::now();
                auto fetched = options_.host.fetch_text(text_member(*message, "url"));
                answer = fetched ? std::move(*fetched) : fmt::format("ERR: {}", fetched.error());
                const auto took =
                    std::chrono::duration_cast<milliseconds>(Clock::now() - fetch_started);
                const auto added = std::min(took, kFetchAllowance - fetch_time);
                fetch_time += added;
                ends_at += added;
            }
            core::Json reply = core::Json::object();
            reply["text"] = core::to_valid_utf8(answer);
            (void)child->send_line(core::write_json_compact(reply));
        } else if (type == "stage") {
            if (text_member(*message, "stage") == "script") {
                script_started = true;
                ends_at = Clock::now() + limits.deadline;
            } else {
                failed_prefix = kRunFailed;
            }
        } else if (type == "failed") {
            child->finish(milliseconds(0));
            return std::unexpected(fmt::format(
                "{}{}", failed_prefix,
                exception_text(
                    text_member(*message, "limit"), limits,
                    core::without_control_characters(text_member(*message, "message")))));
        } else if (type == "done") {
            auto it = message->find("text");
            if (it != message->end() && it->is_string()) text = it->get<std::string>();
            done = true;
        }
        // The run fails once its output overflows, whatever else it does:
        // it ends here, and nothing more it sends is read.
        if (collected.overflow) break;
    }
    child->finish(milliseconds(0));

    if (collected.overflow) return std::unexpected(collected.overflow_text());
    PluginActions actions = std::move(collected.actions);
    if (text && !core::trim(*text).empty()) {
        ActionLimits remaining{
            .max_entries = options_.actions.max_entries - collected.entries,
            .max_bytes = options_.actions.max_bytes - collected.bytes,
        };
        auto parsed = read_plugin_actions(*text, collected.ids, remaining);
        if (!parsed) {
            return std::unexpected(
                fmt::format("解析 QuickJS 返回 Action JSON 失败: {}", parsed.error().message()));
        }
        for (auto& action : *parsed) actions.push_back(std::move(action));
    }
    if (auto checked = detail::check_run_output(actions, options_); !checked) {
        return std::unexpected(checked.error());
    }
    return actions;
}

}  // namespace ombrix::plugins
