#pragma once

#include <optional>
#include <string>
#include <vector>

#include "markdown_editor/clipboard.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"

namespace ombrix::app::testing {

// Records everything an editor operation tells its owner.
class RecordingContext : public EditorContext {
public:
    void emit(MarkdownEditorEvent event) override { events.push_back(std::move(event)); }
    void notify() override { ++redraws; }
    void beep() override { ++beeps; }
    void focus_editor() override { ++focus_requests; }

    void reset() {
        events.clear();
        redraws = beeps = focus_requests = 0;
    }

    template <typename T>
    std::vector<T> events_of() const {
        std::vector<T> out;
        for (const auto& e : events) {
            // Events of other types yield null and are skipped; the copies keep the order in which
            // they were emitted.
            if (const auto* v = e.get<T>()) out.push_back(*v);
        }
        return out;
    }

    std::vector<MarkdownEditorEvent> events;
    int redraws = 0;
    int beeps = 0;
    int focus_requests = 0;
};

class FakeClipboard : public Clipboard {
public:
    std::optional<ClipboardItem> read() override { return item; }
    core::VoidResult write(ClipboardItem written) override {
        // The refusal comes before the item is stored, so a failed write leaves both the old item
        // and the write count as they were.
        if (refuse) return core::fail("the clipboard refused");
        item = std::move(written);
        ++writes;
        return {};
    }

    std::optional<ClipboardItem> item;
    int writes = 0;
    bool refuse = false;  // every write fails, nothing is kept
};

// An editor over `text` with the selection [start, end).
inline MarkdownEditor editor_with(std::string text, size_t start, size_t end,
                                  bool single_line = false) {
    MarkdownEditor editor(std::move(text));
    editor.single_line = single_line;
    // The range is assigned as given, and no context is told about it.
    editor.selected_range = {start, end};
    return editor;
}

}  // namespace ombrix::app::testing
