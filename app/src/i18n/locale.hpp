#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ombrix::app {

// A locale code as the state files store it. `from_code` turns the common
// spellings of the two built-in languages into "zh-CN" and "en-US".
class Locale {
public:
    Locale() = default;

    // Trims white space, then maps "", "zh", "ZhCn", "zh-CN", "zh_CN" to
    // "zh-CN" and "en", "EnUs", "en-US", "en_US" to "en-US" (exact case);
    // any other text stays as trimmed.
    static Locale from_code(std::string_view code);

    const std::string& code() const { return code_; }
    bool empty() const { return code_.empty(); }

    // The text written to a state file: the code, or "zh-CN" when empty.
    std::string to_json_text() const { return code_.empty() ? "zh-CN" : code_; }

    friend bool operator==(const Locale&, const Locale&) = default;

private:
    explicit Locale(std::string code) : code_(std::move(code)) {}
    std::string code_;
};

// The language a POSIX locale name asks for ("zh_CN.UTF-8", "zh_TW", "zh"):
// "zh-CN" for a name beginning with "zh" (ASCII case ignored), "en-US" for
// any other, the empty name and "C" included.
Locale locale_for_system(std::string_view posix_name);

// The environment variable reader the system's language is read through:
// the value of a variable, or null when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// The system's message language: the first non-empty value of LC_ALL,
// LC_MESSAGES and LANG, in that order; empty when none is set.
std::string system_message_locale(const EnvLookup& lookup);

// Whether inline texts take their Chinese form: an empty code or one that
// begins with "zh".
bool prefers_chinese(std::string_view locale_code);

}  // namespace ombrix::app
