#pragma once

#include "markdown_editor/clipboard.hpp"

namespace ombrix::app {

// The platform clipboard behind the editor's clipboard interface: files,
// then an image, then text, as the platform offers them.
class SystemClipboard final : public Clipboard {
public:
    std::optional<ClipboardItem> read() override;
    core::VoidResult write(ClipboardItem item) override;
};

}  // namespace ombrix::app
