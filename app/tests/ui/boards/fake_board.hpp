#pragma once

// A board document for tests: it accepts any JSON object, keeps it, and
// writes it back pretty-printed; it counts its loads so tests can see that
// the window opened the file through it. A file it is told it cannot read
// leaves it empty and read-only.

#include <string>

#include "ombrix/core/json.hpp"
#include "ui/boards/board_document.hpp"

namespace ombrix::app::testing {

class FakeBoard final : public BoardDocument {
public:
    core::Result<void> load_json(std::string_view text,
                                 const std::filesystem::path& path) override {
        auto parsed = core::parse_json_strict(text);
        if (!parsed) return core::fail(parsed.error().context("Not a board: " + path.string()));
        if (!parsed->is_object()) return core::fail("Not a board: the document is not an object");
        document_ = std::move(*parsed);
        loaded_path = path;
        unreadable_.reset();
        ++loads;
        return {};
    }

    void load_unreadable(std::string_view reason, const std::filesystem::path& path) override {
        document_ = core::Json::object();
        loaded_path = path;
        unreadable_ = std::string(reason);
    }

    std::string to_json_pretty() const override { return core::write_json_pretty(document_); }
    std::optional<std::string> unreadable_reason() const override { return unreadable_; }

    int loads = 0;

private:
    core::Json document_ = core::Json::object();
    std::optional<std::string> unreadable_;
};

}  // namespace ombrix::app::testing
