// The JavaScript engine builds and runs a script: the plugin runtime stands
// on this.
#include <gtest/gtest.h>

extern "C" {
#include "quickjs.h"
}

namespace quickjs_smoke_test {

TEST(QuickJsTest, EvaluatesAScript) {
    JSRuntime* runtime = JS_NewRuntime();
    ASSERT_NE(runtime, nullptr);
    // Caps the engine's heap at 16 MiB.
    JS_SetMemoryLimit(runtime, 16 << 20);
    JSContext* context = JS_NewContext(runtime);
    ASSERT_NE(context, nullptr);
    const char script[] =
        "function run(x) { return x.split('').reverse().join(''); } run('笔记abc')";
    // The array's size includes the closing zero byte, which is not part of the script.
    JSValue result = JS_Eval(context, script, sizeof script - 1, "<test>", JS_EVAL_TYPE_GLOBAL);
    ASSERT_FALSE(JS_IsException(result));
    const char* text = JS_ToCString(context, result);
    // Splitting on '' works by UTF-16 unit; each character here is a single unit, so reversing
    // keeps them whole.
    EXPECT_STREQ(text, "cba记笔");
    // Strings and values are released before their context, and the context before its runtime.
    JS_FreeCString(context, text);
    JS_FreeValue(context, result);
    JS_FreeContext(context);
    JS_FreeRuntime(runtime);
}

}  // namespace quickjs_smoke_test
