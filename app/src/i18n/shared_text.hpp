#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ombrix::app {

// An immutable, reference-counted text. Copies share the string, so handing
// one out on every frame costs no allocation.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string text)
        : text_(std::make_shared<const std::string>(std::move(text))) {}

    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT: reads as text

    // Whether both share one stored string.
    bool shares_with(const SharedText& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }

private:
    std::shared_ptr<const std::string> text_;
};

}  // namespace ombrix::app
