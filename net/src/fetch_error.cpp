/*
 * Turns FetchErrc values into std::error_code and core::Error. fetch_error pairs the number with
 * the one category object through make_error_code and then adds the caller's text, so a caller can
 * show the message and still compare the code with a FetchErrc value.
 */
#include <string>

#include "fetch_internal.hpp"

namespace ombrix::net {

namespace {

class FetchCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "ombrix.fetch"; }
    std::string message(int value) const override {
        switch (static_cast<FetchErrc>(value)) {
            case FetchErrc::Unsupported:
                return "unsupported address";
            case FetchErrc::BadAddress:
                return "malformed address";
            case FetchErrc::LocalRead:
                return "local file read failed";
            case FetchErrc::Start:
                return "curl could not be started";
            case FetchErrc::Http:
                return "request failed";
            case FetchErrc::TooLarge:
                return "body too large";
            case FetchErrc::NotUtf8:
                return "body is not UTF-8";
            case FetchErrc::Sink:
                return "sink refused the body";
        }
        // Reached for a number outside the enum, since an error_code can carry any int.
        return "unknown fetch error";
    }
};

}  // namespace

const std::error_category& fetch_category() {
    // Two error codes are equal only if their categories are the same object, so there must be a
    // single instance.
    static const FetchCategory category;
    return category;
}

std::error_code make_error_code(FetchErrc errc) {
    return {static_cast<int>(errc), fetch_category()};
}

core::Error fetch_error(FetchErrc errc, std::string text) {
    return core::Error::from_error_code(make_error_code(errc)).context(std::move(text));
}

}  // namespace ombrix::net
