#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ombrix::core {

// An error value with a chain of context messages, outermost first.
// `message()` is what a caller shows; `causes()` are the inner errors it
// wraps, down to the system error that started it.
class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}

    static Error from_errno(int errnum);
    static Error from_error_code(const std::error_code& code);

    // Wraps this error under a new outer message (the old one becomes the
    // first cause).
    [[nodiscard]] Error context(std::string outer) &&;
    [[nodiscard]] Error context(std::string outer) const&;

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }

    // "outer: cause: root cause" — for logs and status messages that want
    // the whole story.
    std::string full_message() const;

    // The system error this chain started from, when there was one.
    std::error_code code() const { return code_; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::string message_;
    std::vector<std::string> causes_;
    std::error_code code_;
};

template <typename T>
using Result = std::expected<T, Error>;

using VoidResult = Result<void>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}

inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

}  // namespace ombrix::core
