/*
 * Sorts system error codes into the coarse ErrorKind values and builds Error values that carry a
 * kind, a message, the original code and a chain of causes. Errno values enter through from_errno,
 * which goes on to from_error_code. Callers then wrap the result with context, and full_message
 * joins the chain from the outermost text to the innermost.
 */
#include "ombrix/core/error.hpp"

#include <cerrno>

namespace ombrix::core {

ErrorKind error_kind_of(const std::error_code& code) {
    if (!code) return ErrorKind::Other;
    // Errno constants mean something only in these two categories; another category may use the
    // same numbers for other conditions.
    if (code.category() != std::generic_category() && code.category() != std::system_category()) {
        return ErrorKind::Io;
    }
    switch (code.value()) {
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::NotFound;
        case EEXIST:
            return ErrorKind::AlreadyExists;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::PermissionDenied;
        case ECANCELED:
            return ErrorKind::Cancelled;
        case ETIMEDOUT:
            return ErrorKind::Timeout;
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EHOSTDOWN:
            return ErrorKind::Network;
        default:
            return ErrorKind::Io;
    }
}

Error Error::from_errno(int errnum) {
    return from_error_code(std::error_code(errnum, std::generic_category()));
}

Error Error::from_error_code(const std::error_code& code) {
    Error error(error_kind_of(code), code.message());
    error.code_ = code;
    return error;
}

Error Error::context(std::string outer) && {
    // The old message must be stored before it is overwritten. Message "c" given contexts "b" and
    // then "a" ends as "a" with causes b, c, and reads "a: b: c".
    causes_.insert(causes_.begin(), std::move(message_));
    message_ = std::move(outer);
    return std::move(*this);
}

Error Error::context(std::string outer) const& {
    Error copy = *this;
    return std::move(copy).context(std::move(outer));
}

Error Error::with_kind(ErrorKind kind) && {
    // Only the kind changes; the stored code stays as it was.
    kind_ = kind;
    return std::move(*this);
}

std::string Error::full_message() const {
    std::string out = message_;
    for (const auto& cause : causes_) {
        out += ": ";
        out += cause;
    }
    return out;
}

}  // namespace ombrix::core
