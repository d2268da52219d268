#include "ombrix/plugins/quickjs_engine.hpp"

#include <quickjs.h>

#include <chrono>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "ombrix/canvas/canvas_reader.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/uuid.hpp"
#include "run_checks.hpp"

namespace ombrix::plugins {

namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// Run state shared with the host functions (reached through the context's
// opaque pointer; the run is single-threaded, so no lock is needed)

struct RunState {
    const PluginManifest* manifest = nullptr;
    const PluginEngineOptions* options = nullptr;
    bool can_write_canvas = false;
    bool can_import_assets = false;
    bool can_fetch = false;

    PluginActions actions;
    size_t entries = 0;
    size_t bytes = 0;
    bool overflow = false;  // the answer outgrew its limits; the run fails

    core::UuidGenerator ids;

    // Script-time deadline.
    Clock::time_point started{};
    Clock::duration paused{};
    bool timed_out = false;

    bool admit(size_t entry_count, size_t byte_count) {
        if (overflow || entries + entry_count > options->actions.max_entries ||
            bytes + byte_count > options->actions.max_bytes) {
            overflow = true;
            return false;
        }
        entries += entry_count;
        bytes += byte_count;
        return true;
    }
};

RunState& state_of(JSContext* ctx) {
    return *static_cast<RunState*>(JS_GetContextOpaque(ctx));
}

int interrupt_handler(JSRuntime*, void* opaque) {
    auto& state = *static_cast<RunState*>(opaque);
    if (state.timed_out) return 1;
    if (Clock::now() - state.started - state.paused > state.options->quickjs.deadline) {
        state.timed_out = true;
        return 1;
    }
    return 0;
}

// The string argument at `index`, or nothing after throwing a TypeError.
std::optional<std::string> string_arg(JSContext* ctx, int argc, JSValueConst* argv, int index,
                                      const char* function) {
    if (index >= argc || !JS_IsString(argv[index])) {
        JS_ThrowTypeError(ctx, "%s: argument %d must be a string", function, index + 1);
        return std::nullopt;
    }
    size_t length = 0;
    const char* text = JS_ToCStringLen(ctx, &length, argv[index]);
    if (text == nullptr) return std::nullopt;
    std::string out(text, length);
    JS_FreeCString(ctx, text);
    return out;
}

// ---------------------------------------------------------------------------
// Host functions

JSValue host_notify(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto text = string_arg(ctx, argc, argv, 0, "host_notify");
    if (!text) return JS_EXCEPTION;
    auto& state = state_of(ctx);
    if (state.admit(1, text->size())) state.actions.push_back(Notify{.text = std::move(*text)});
    return JS_UNDEFINED;
}

JSValue host_add_node(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto json = string_arg(ctx, argc, argv, 0, "host_add_node");
    if (!json) return JS_EXCEPTION;
    auto& state = state_of(ctx);
    if (!state.can_write_canvas) return JS_FALSE;
    auto node = canvas::read_canvas_node(*json, state.ids);
    if (!node || !state.admit(2, json->size())) return JS_FALSE;
    state.actions.push_back(AddNodes{.nodes = {std::move(*node)}});
    return JS_TRUE;
}

JSValue host_add_edge(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto json = string_arg(ctx, argc, argv, 0, "host_add_edge");
    if (!json) return JS_EXCEPTION;
    auto& state = state_of(ctx);
    if (!state.can_write_canvas) return JS_FALSE;
    auto edge = canvas::read_canvas_edge(*json, state.ids);
    if (!edge || !state.admit(2, json->size())) return JS_FALSE;
    state.actions.push_back(AddEdges{.edges = {std::move(*edge)}});
    return JS_TRUE;
}

JSValue host_import_asset_pack(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto name = string_arg(ctx, argc, argv, 0, "host_import_asset_pack");
    if (!name) return JS_EXCEPTION;
    auto json = string_arg(ctx, argc, argv, 1, "host_import_asset_pack");
    if (!json) return JS_EXCEPTION;
    auto& state = state_of(ctx);
    if (!state.can_import_assets) return JS_FALSE;
    if (!state.admit(1, name->size() + json->size())) return JS_FALSE;
    state.actions.push_back(
        ImportAssetPack{.pack_name = std::move(*name), .json = std::move(*json)});
    return JS_TRUE;
}

JSValue host_fetch_text(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto url = string_arg(ctx, argc, argv, 0, "host_fetch_text");
    if (!url) return JS_EXCEPTION;
    auto& state = state_of(ctx);
    std::string answer;
    if (!state.can_fetch) {
        answer = fmt::format("ERR: {}", detail::kFetchNotDeclared);
    } else if (!state.options->host.fetch_text) {
        answer = "ERR: 网络请求执行失败: 没有可用的下载器";
    } else {
        // The download's time is not script time.
        const auto fetch_started = Clock::now();
        auto fetched = state.options->host.fetch_text(*url);
        state.paused += Clock::now() - fetch_started;
        answer = fetched ? std::move(*fetched) : fmt::format("ERR: {}", fetched.error());
    }
    return JS_NewStringLen(ctx, answer.data(), answer.size());
}

// ---------------------------------------------------------------------------
// Runtime and context lifetime

struct RuntimeDeleter {
    void operator()(JSRuntime* rt) const { JS_FreeRuntime(rt); }
};
struct ContextDeleter {
    void operator()(JSContext* ctx) const { JS_FreeContext(ctx); }
};

// The engine's error in debug form ("Exception"), with the reason when the
// run was stopped by its deadline.
std::string exception_text(JSContext* ctx, const RunState& state) {
    JSValue exception = JS_GetException(ctx);
    JS_FreeValue(ctx, exception);
    if (state.timed_out) {
        return fmt::format("Exception (超时 {:g} s)",
                           std::chrono::duration<double>(state.options->quickjs.deadline).count());
    }
    return "Exception";
}

constexpr const char* kRunWrapper = R"JS((function () {
  if (typeof run !== "function") return null;
  const result = run(__plugin_input, JSON.parse(__plugin_context_json));
  if (typeof result === "string") return result;
  if (result !== undefined && result !== null) return JSON.stringify(result);
  return null;
})())JS";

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
    RunState state;
    state.manifest = &manifest;
    state.options = &options_;

    std::unique_ptr<JSRuntime, RuntimeDeleter> runtime(JS_NewRuntime());
    if (!runtime) return std::unexpected("QuickJS 初始化失败: out of memory");
    JS_SetMemoryLimit(runtime.get(), options_.quickjs.memory_bytes);
    JS_SetMaxStackSize(runtime.get(), options_.quickjs.stack_bytes);
    JS_SetInterruptHandler(runtime.get(), interrupt_handler, &state);

    std::unique_ptr<JSContext, ContextDeleter> context_holder(JS_NewContext(runtime.get()));
    if (!context_holder) return std::unexpected("QuickJS Context 失败: out of memory");
    JSContext* ctx = context_holder.get();
    JS_SetContextOpaque(ctx, &state);

    state.can_write_canvas = manifest.has_capability(PluginCapability::CanvasWrite);
    state.can_import_assets = manifest.has_capability(PluginCapability::AssetLibraryImport);
    state.can_fetch = detail::network_allowed(manifest, options_.host);
    const std::string context_json = write_plugin_context(context);

    struct HostFunction {
        const char* name;
        JSCFunction* function;
        int length;
    };
    const HostFunction functions[] = {
        {"host_notify", host_notify, 1},
        {"host_add_node", host_add_node, 1},
        {"host_add_edge", host_add_edge, 1},
        {"host_import_asset_pack", host_import_asset_pack, 2},
        {"host_fetch_text", host_fetch_text, 1},
    };
    JSValue global = JS_GetGlobalObject(ctx);
    auto install = [&](const char* name, JSValue value) {
        return JS_SetPropertyStr(ctx, global, name, value) >= 0;
    };
    for (const auto& f : functions) {
        JSValue value = JS_NewCFunction(ctx, f.function, f.name, f.length);
        if (JS_IsException(value)) {
            JS_FreeValue(ctx, global);
            return std::unexpected(
                fmt::format("绑定 {} 失败: {}", f.name, exception_text(ctx, state)));
        }
        if (!install(f.name, value)) {
            JS_FreeValue(ctx, global);
            return std::unexpected(
                fmt::format("注册 {} 失败: {}", f.name, exception_text(ctx, state)));
        }
    }
    if (!install("__plugin_input", JS_NewStringLen(ctx, input.data(), input.size()))) {
        JS_FreeValue(ctx, global);
        return std::unexpected(
            fmt::format("注入 __plugin_input 失败: {}", exception_text(ctx, state)));
    }
    if (!install("__plugin_context_json",
                 JS_NewStringLen(ctx, context_json.data(), context_json.size()))) {
        JS_FreeValue(ctx, global);
        return std::unexpected(
            fmt::format("注入 __plugin_context_json 失败: {}", exception_text(ctx, state)));
    }
    JS_FreeValue(ctx, global);

    // JS_Eval reads up to a terminating NUL.
    const std::string script(source);
    constexpr int kEvalFlags = JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_STRICT;
    state.started = Clock::now();
    JSValue evaluated = JS_Eval(ctx, script.c_str(), script.size(), "eval_script", kEvalFlags);
    if (JS_IsException(evaluated)) {
        return std::unexpected(fmt::format("QuickJS 脚本执行失败: {}", exception_text(ctx, state)));
    }
    JS_FreeValue(ctx, evaluated);

    JSValue returned = JS_Eval(ctx, kRunWrapper, std::char_traits<char>::length(kRunWrapper),
                               "eval_script", kEvalFlags);
    if (JS_IsException(returned)) {
        return std::unexpected(
            fmt::format("QuickJS run() 调用失败: {}", exception_text(ctx, state)));
    }
    std::optional<std::string> text;
    if (JS_IsString(returned)) {
        size_t length = 0;
        const char* chars = JS_ToCStringLen(ctx, &length, returned);
        if (chars != nullptr) {
            text.emplace(chars, length);
            JS_FreeCString(ctx, chars);
        }
    }
    JS_FreeValue(ctx, returned);

    if (state.overflow) {
        return std::unexpected(fmt::format("插件返回的 Action 过多 (上限 {} 项, {} MiB)",
                                           options_.actions.max_entries,
                                           options_.actions.max_bytes / (1024 * 1024)));
    }
    PluginActions actions = std::move(state.actions);
    if (text && !core::trim(*text).empty()) {
        ActionLimits remaining{
            .max_entries = options_.actions.max_entries - state.entries,
            .max_bytes = options_.actions.max_bytes - state.bytes,
        };
        auto parsed = read_plugin_actions(*text, state.ids, remaining);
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
