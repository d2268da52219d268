#pragma once

// A board document for tests: it accepts any JSON object, keeps it, and
// writes it back pretty-printed; it counts its loads so tests can see that
// the window opened the file through it.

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
        ++loads;
        return {};
    }

    std::string to_json_pretty() const override { return core::write_json_pretty(document_); }

    std::filesystem::path loaded_path;
    int loads = 0;

private:
    core::Json document_ = core::Json::object();
};

}  // namespace ombrix::app::testing
