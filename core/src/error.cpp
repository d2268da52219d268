#include "ombrix/core/error.hpp"

#include <cstring>

namespace ombrix::core {

Error Error::from_errno(int errnum) {
    return from_error_code(std::error_code(errnum, std::generic_category()));
}

Error Error::from_error_code(const std::error_code& code) {
    Error error(code.message());
    error.code_ = code;
    return error;
}

Error Error::context(std::string outer) && {
    causes_.insert(causes_.begin(), std::move(message_));
    message_ = std::move(outer);
    return std::move(*this);
}

Error Error::context(std::string outer) const& {
    Error copy = *this;
    return std::move(copy).context(std::move(outer));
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
