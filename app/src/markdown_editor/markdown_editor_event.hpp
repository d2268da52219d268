/*
 * Carries a notice from the editor to its owner as a plain value: a small struct for each kind,
 * and one variant that holds exactly one of them. A sender builds the event straight from such a
 * struct, and a receiver tests for the kind it handles and reads its fields through a typed
 * pointer. Equality compares the kind first and then the fields, so events of different kinds are
 * never equal.
 */
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ombrix::app {

// What the editor tells its owner. The alternatives keep their fixed order.
struct MarkdownEditorEvent {
    struct Changed {
        std::string text;  // the whole text after the change
        friend bool operator==(const Changed&, const Changed&) = default;
    };
    struct CursorMoved {
        size_t offset = 0;
        friend bool operator==(const CursorMoved&, const CursorMoved&) = default;
    };
    struct SaveRequested {
        friend bool operator==(const SaveRequested&, const SaveRequested&) = default;
    };
    struct TogglePreview {
        friend bool operator==(const TogglePreview&, const TogglePreview&) = default;
    };
    struct Submitted {
        friend bool operator==(const Submitted&, const Submitted&) = default;
    };
    struct CompletionPrev {
        friend bool operator==(const CompletionPrev&, const CompletionPrev&) = default;
    };
    struct CompletionNext {
        friend bool operator==(const CompletionNext&, const CompletionNext&) = default;
    };
    struct CompletionAccept {
        friend bool operator==(const CompletionAccept&, const CompletionAccept&) = default;
    };
    struct FollowWikiLink {
        std::string target;
        friend bool operator==(const FollowWikiLink&, const FollowWikiLink&) = default;
    };
    struct ImagePasted {
        std::string extension;  // lower case, no dot
        // Raw data that may hold zero bytes, so go by the string's size and not by a terminator.
        std::string bytes;
        friend bool operator==(const ImagePasted&, const ImagePasted&) = default;
    };
    struct ContextMenu {
        float x = 0;  // window coordinates
        float y = 0;
        friend bool operator==(const ContextMenu&, const ContextMenu&) = default;
    };
    // A cut or copy the clipboard did not take; the text stays where it was.
    struct ClipboardFailed {
        std::string reason;
        friend bool operator==(const ClipboardFailed&, const ClipboardFailed&) = default;
    };

    using Value = std::variant<Changed, CursorMoved, SaveRequested, TogglePreview, Submitted,
                               CompletionPrev, CompletionNext, CompletionAccept, FollowWikiLink,
                               ImagePasted, ContextMenu, ClipboardFailed>;

    Value value;

    // Not explicit, so a function that takes an event can be handed an alternative directly. The
    // constraint keeps this template out of overload resolution for types the variant can't be
    // built from, which leaves copying an event to the copy constructor.
    template <typename T>
    requires std::is_constructible_v<Value, T&&> MarkdownEditorEvent(T&& alternative)
        : value(std::forward<T>(alternative)) {}

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    // Null when another alternative is held. The pointer leads into this event, so it must not
    // outlive it or be kept across an assignment to value.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const MarkdownEditorEvent&, const MarkdownEditorEvent&) = default;
};

}  // namespace ombrix::app
