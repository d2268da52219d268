#pragma once

#include <string>
#include <string_view>

#include "ombrix/bases/base_document.hpp"
#include "ombrix/core/error.hpp"

namespace ombrix::bases {

// Whether changes to an opened base may be written back to its file.
enum class BaseAccess : uint8_t {
    Editable,
    // The file holds text this program cannot read (another program's base
    // format, a damaged file): the board shows the default view, changes
    // stay in memory, and the file is never written.
    ReadOnly,
};

// A base as its board holds it: the document, and whether and why its file
// must be left alone.
struct OpenedBase {
    BaseDocument document;
    BaseAccess access = BaseAccess::Editable;
    // Shown to the user while `access` is ReadOnly: the Chinese notice
    // followed by the reader's reason; empty while Editable.
    std::string notice;
    // The reader's reason alone while ReadOnly (for notices in other
    // languages); empty while Editable.
    std::string reason;

    friend bool operator==(const OpenedBase&, const OpenedBase&) = default;
};

// Opens a `.base` text: a document or blank text is Editable (blank text as
// the default document); unreadable text is ReadOnly with the default
// document and a notice naming the reason. Never fails.
OpenedBase open_base_text(std::string_view text);

// A base whose file could not be read at all (a read error, text that is not
// UTF-8): ReadOnly with the default document and a notice naming `reason`.
OpenedBase unreadable_base(std::string_view reason);

// The text to write back to the base's file: the document's
// `to_json_pretty` while Editable; an error (carrying the notice) while
// ReadOnly, so the unreadable file is never replaced.
core::Result<std::string> base_save_text(const OpenedBase& base);

}  // namespace ombrix::bases
