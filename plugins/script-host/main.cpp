// The script host: runs one JavaScript plugin on QuickJS in a process of its
// own, so that the program can end a run at its deadline whatever the script
// is doing, also deep inside a built-in (a regular expression that
// backtracks for minutes, a loop over a huge array-like object).
//
// It reads JSON lines on fd 3 and writes JSON lines on fd 4; the program's
// side is plugins/src/script_host.cpp, which keeps every user-facing text.
//
//   in, first:  {"source", "input", "context_json", "canvas_write",
//                "asset_import", "memory_bytes", "stack_bytes", "deadline_ms"}
//   out:        {"type":"notify","text"}                 no answer
//               {"type":"node"|"edge","json"}           answer {"ok":bool}
//               {"type":"asset","name","json"}          no answer
//               {"type":"fetch","url"}                  answer {"text"}
//               {"type":"stage","stage":"script"}       the script starts; its time
//                                                        counts from here
//               {"type":"stage","stage":"run"}          the script's top level ran
//               {"type":"done","text":string|null}      run()'s answer
//               {"type":"failed","limit":"time"|"memory"|"stack"|"",
//                "message":string}                       the error's own text
//
// Nothing but the language's own built-in objects exists in the script.

#include <quickjs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kFromProgram = 3;
constexpr int kToProgram = 4;

struct HostState {
    bool can_write_canvas = false;
    bool can_import_assets = false;
    size_t memory_limit = 0;
    std::chrono::milliseconds deadline{5000};
    Clock::time_point started{};
    Clock::duration paused{};  // time spent waiting for the program's downloads only
    bool timed_out = false;
    std::string pending;  // bytes read from the program but not yet a line
};

HostState g_state;  // this process runs exactly one script

[[noreturn]] void quit(int code) {
    // Nothing to tidy: the process ends here.
    ::_exit(code);
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) quit(3);  // the program is gone
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void send(const Json& message) {
    std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    line += '\n';
    write_all(kToProgram, line);
}

Json receive() {
    while (true) {
        if (const size_t newline = g_state.pending.find('\n'); newline != std::string::npos) {
            std::string line = g_state.pending.substr(0, newline);
            g_state.pending.erase(0, newline + 1);
            Json message = Json::parse(line, nullptr, false);
            if (message.is_discarded() || !message.is_object()) quit(4);
            return message;
        }
        char chunk[64 * 1024];
        const ssize_t n = ::read(kFromProgram, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) quit(3);
        g_state.pending.append(chunk, static_cast<size_t>(n));
    }
}

// An answer from the program. The program's handling of a call is the
// script's time (a script that calls in a loop must still stop at its
// deadline); only a download's wait is not (`download`).
Json ask(const Json& message, bool download = false) {
    const auto asked = Clock::now();
    send(message);
    Json answer = receive();
    if (download) g_state.paused += Clock::now() - asked;
    return answer;
}

int interrupt_handler(JSRuntime*, void*) {
    if (g_state.timed_out) return 1;
    if (Clock::now() - g_state.started - g_state.paused > g_state.deadline) {
        g_state.timed_out = true;
        return 1;
    }
    return 0;
}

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

JSValue host_notify(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto text = string_arg(ctx, argc, argv, 0, "host_notify");
    if (!text) return JS_EXCEPTION;
    send({{"type", "notify"}, {"text", std::move(*text)}});
    return JS_UNDEFINED;
}

JSValue canvas_item(JSContext* ctx, int argc, JSValueConst* argv, const char* function,
                    const char* type) {
    auto json = string_arg(ctx, argc, argv, 0, function);
    if (!json) return JS_EXCEPTION;
    if (!g_state.can_write_canvas) return JS_FALSE;
    const Json answer = ask({{"type", type}, {"json", std::move(*json)}});
    return answer.value("ok", false) ? JS_TRUE : JS_FALSE;
}

JSValue host_add_node(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    return canvas_item(ctx, argc, argv, "host_add_node", "node");
}

JSValue host_add_edge(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    return canvas_item(ctx, argc, argv, "host_add_edge", "edge");
}

JSValue host_import_asset_pack(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto name = string_arg(ctx, argc, argv, 0, "host_import_asset_pack");
    if (!name) return JS_EXCEPTION;
    auto json = string_arg(ctx, argc, argv, 1, "host_import_asset_pack");
    if (!json) return JS_EXCEPTION;
    if (!g_state.can_import_assets) return JS_FALSE;
    send({{"type", "asset"}, {"name", std::move(*name)}, {"json", std::move(*json)}});
    return JS_TRUE;
}

JSValue host_fetch_text(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    auto url = string_arg(ctx, argc, argv, 0, "host_fetch_text");
    if (!url) return JS_EXCEPTION;
    const Json answer = ask({{"type", "fetch"}, {"url", std::move(*url)}}, true);
    const std::string text = answer.value("text", std::string());
    return JS_NewStringLen(ctx, text.data(), text.size());
}

// The most of an error's own text passed on.
constexpr size_t kMaxErrorText = 2000;

// The exception as text ("TypeError: x is not a function", "1"), cut short.
std::string exception_message(JSContext* ctx, JSValueConst exception) {
    std::string out;
    if (const char* text = JS_ToCString(ctx, exception)) {
        out = text;
        JS_FreeCString(ctx, text);
    } else {
        JS_FreeValue(ctx, JS_GetException(ctx));
    }
    if (out.size() > kMaxErrorText) {
        size_t cut = kMaxErrorText;
        // Never split a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        out += "…";
    }
    return out;
}

// The failure report: which limit ended the run, when one did (the
// deadline, the heap or the stack), else the error's own text. Reads the
// pending exception.
Json failure(JSContext* ctx, JSRuntime* rt) {
    JSValue exception = JS_GetException(ctx);
    std::string limit;
    if (g_state.timed_out) {
        limit = "time";
    } else if (JS_IsError(ctx, exception)) {
        JSValue message = JS_GetPropertyStr(ctx, exception, "message");
        if (const char* text = JS_ToCString(ctx, message)) {
            if (std::strcmp(text, "out of memory") == 0) limit = "memory";
            if (std::strcmp(text, "stack overflow") == 0) limit = "stack";
            JS_FreeCString(ctx, text);
        }
        JS_FreeValue(ctx, message);
    }
    if (limit.empty()) {
        // An allocation that failed before its error could be made.
        JSMemoryUsage usage{};
        JS_ComputeMemoryUsage(rt, &usage);
        if (static_cast<size_t>(usage.malloc_size) + (1u << 20) >= g_state.memory_limit) {
            limit = "memory";
        }
    }
    std::string message = limit.empty() ? exception_message(ctx, exception) : std::string();
    JS_FreeValue(ctx, exception);
    return {{"type", "failed"}, {"limit", limit}, {"message", message}};
}

constexpr const char* kRunWrapper = R"JS((function () {
  if (typeof run !== "function") return null;
  const result = run(__plugin_input, JSON.parse(__plugin_context_json));
  if (typeof result === "string") return result;
  if (result !== undefined && result !== null) return JSON.stringify(result);
  return null;
})())JS";

}  // namespace

int main() {
    const Json request = receive();
    const std::string source = request.value("source", std::string());
    const std::string input = request.value("input", std::string());
    const std::string context_json = request.value("context_json", std::string());
    g_state.can_write_canvas = request.value("canvas_write", false);
    g_state.can_import_assets = request.value("asset_import", false);
    g_state.memory_limit = request.value("memory_bytes", size_t{64} << 20);
    g_state.deadline = std::chrono::milliseconds(request.value("deadline_ms", 5000));

    JSRuntime* rt = JS_NewRuntime();
    if (rt == nullptr) quit(5);
    JS_SetMemoryLimit(rt, g_state.memory_limit);
    JS_SetMaxStackSize(rt, request.value("stack_bytes", size_t{1} << 20));
    JS_SetInterruptHandler(rt, interrupt_handler, nullptr);
    JSContext* ctx = JS_NewContext(rt);
    if (ctx == nullptr) quit(5);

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
    for (const auto& f : functions) {
        if (JS_SetPropertyStr(ctx, global, f.name,
                              JS_NewCFunction(ctx, f.function, f.name, f.length)) < 0) {
            quit(5);
        }
    }
    if (JS_SetPropertyStr(ctx, global, "__plugin_input",
                          JS_NewStringLen(ctx, input.data(), input.size())) < 0 ||
        JS_SetPropertyStr(ctx, global, "__plugin_context_json",
                          JS_NewStringLen(ctx, context_json.data(), context_json.size())) < 0) {
        quit(5);
    }
    JS_FreeValue(ctx, global);

    constexpr int kEvalFlags = JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_STRICT;
    // The process's start and the engine's set-up are not the script's time:
    // the program starts counting when it reads this.
    send({{"type", "stage"}, {"stage", "script"}});
    g_state.started = Clock::now();
    JSValue evaluated = JS_Eval(ctx, source.c_str(), source.size(), "eval_script", kEvalFlags);
    if (JS_IsException(evaluated)) {
        send(failure(ctx, rt));
        quit(0);
    }
    JS_FreeValue(ctx, evaluated);
    send({{"type", "stage"}, {"stage", "run"}});

    JSValue returned =
        JS_Eval(ctx, kRunWrapper, std::strlen(kRunWrapper), "eval_script", kEvalFlags);
    if (JS_IsException(returned)) {
        send(failure(ctx, rt));
        quit(0);
    }
    Json done = {{"type", "done"}, {"text", nullptr}};
    if (JS_IsString(returned)) {
        size_t length = 0;
        if (const char* chars = JS_ToCStringLen(ctx, &length, returned)) {
            done["text"] = std::string(chars, length);
            JS_FreeCString(ctx, chars);
        }
    }
    send(done);
    quit(0);
}
