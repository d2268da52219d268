#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ombrix::core {

// What went wrong, for callers that branch on it (show an unlock dialog,
// offer a retry, stay quiet on a cancel). The message and its context chain
// tell the story; the kind never changes as context is added.
enum class ErrorKind {
    Other,             // none of the kinds below; also the default
    Io,                // a read, write or other system call failed
    NotFound,          // a file, folder or named item does not exist
    AlreadyExists,     // the target name is taken
    PermissionDenied,  // the system refused access
    Invalid,           // malformed input: bad JSON, YAML, UTF-8, names, ids
    WrongPassword,     // decryption failed: wrong password or tampered data
    Locked,            // the item is encrypted and no password was given
    Network,           // a connection or transfer failed
    Timeout,           // a deadline passed before the work finished
    Cancelled,         // the user or the caller stopped the work
};

// An error value with a kind and a chain of context messages, outermost
// first. `message()` is what a caller shows; `causes()` are the inner errors
// it wraps, down to the system error that started it.
class Error {
public:
    Error() = default;
    // An error of kind Other.
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(ErrorKind kind, std::string message) : message_(std::move(message)), kind_(kind) {}

    // The system error's text as the message; the kind follows the code
    // (ENOENT and ENOTDIR are NotFound, EEXIST AlreadyExists, EACCES and EPERM
    // PermissionDenied, ECANCELED Cancelled, ETIMEDOUT Timeout, connection
    // errors Network, anything else Io).
    static Error from_errno(int errnum);
    static Error from_error_code(const std::error_code& code);

    // Wraps this error under a new outer message (the old one becomes the
    // first cause). The kind and the system code stay.
    [[nodiscard]] Error context(std::string outer) &&;
    [[nodiscard]] Error context(std::string outer) const&;

    // The same error with another kind, for a boundary that knows better
    // than the layer below (a missing file that means "no such snapshot").
    [[nodiscard]] Error with_kind(ErrorKind kind) &&;

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }
    ErrorKind kind() const { return kind_; }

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
    ErrorKind kind_ = ErrorKind::Other;
};

// The kind a system error code stands for (see `Error::from_error_code`).
ErrorKind error_kind_of(const std::error_code& code);

template <typename T>
using Result = std::expected<T, Error>;

using VoidResult = Result<void>;

inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}

inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
    return std::unexpected(Error(kind, std::move(message)));
}

inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

}  // namespace ombrix::core
