#pragma once

// A small demonstration view that uses most of the kit: a header row, a
// sidebar, a single-line text input, a uniform list of 10,000 rows and a
// custom-painted canvas with Bézier curves. Tests, the frame benchmark and
// the README use it.

#include <cstddef>
#include <string>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/focus.hpp"
#include "ombrix/ui/input_handler.hpp"
#include "ombrix/ui/scroll.hpp"

namespace ombrix::ui {

namespace sample {
OMBRIX_ACTION(sample, Backspace)
OMBRIX_ACTION(sample, SelectAll)
}  // namespace sample

// A one-line text field: typed text, input-method compositions, backspace.
class SampleInput {
public:
    explicit SampleInput(FocusHandle focus) : focus_(std::move(focus)) {}

    AnyElement render(Window& window, Context<SampleInput>& cx);

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    const FocusHandle& focus_handle() const { return focus_; }
    std::optional<std::pair<std::size_t, std::size_t>> marked() const { return marked_; }

    // The text-input protocol (UTF-16 ranges).
    std::optional<std::string> text_for_range(Utf16Range r, Utf16Range& adjusted, Window&,
                                              Context<SampleInput>&);
    std::optional<Utf16Selection> selected_text_range(Window&, Context<SampleInput>&);
    std::optional<Utf16Range> marked_text_range(Window&, Context<SampleInput>&);
    void unmark_text(Window&, Context<SampleInput>&);
    void replace_text_in_range(std::optional<Utf16Range> r, std::string_view text, Window&,
                               Context<SampleInput>&);
    void replace_and_mark_text_in_range(std::optional<Utf16Range> r, std::string_view text,
                                        std::optional<Utf16Range> selected, Window&,
                                        Context<SampleInput>&);
    std::optional<Bounds> bounds_for_range(Utf16Range r, Bounds element, Window&,
                                           Context<SampleInput>&);

private:
    std::pair<std::size_t, std::size_t> bytes(std::optional<Utf16Range> r) const;

    FocusHandle focus_;
    std::string text_;
    std::size_t cursor_ = 0;  // bytes
    std::optional<std::pair<std::size_t, std::size_t>> marked_;
    float text_x_ = 0;  // where the text starts, last frame
    float text_y_ = 0;
    std::vector<float> caret_xs_;  // x of each byte offset's caret, last frame
};

class SampleView {
public:
    explicit SampleView(Context<SampleView>& cx);
    AnyElement render(Window& window, Context<SampleView>& cx);

    static constexpr std::size_t kRows = 10000;
    Entity<SampleInput> input;
    ScrollHandle list_scroll;
    std::size_t selected_row = 3;
    std::size_t clicks = 0;
    float curve_phase = 0;
};

Entity<SampleView> make_sample_view(App& app);
// Registers the sample's actions and key bindings.
void bind_sample_keys(App& app);

}  // namespace ombrix::ui
