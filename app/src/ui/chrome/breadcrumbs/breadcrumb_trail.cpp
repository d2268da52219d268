/*
 * Works out the breadcrumb's texts from paths alone, without touching the disk. Folder crumbs come
 * from walking the root and the document side by side, component by component, and then collecting
 * the folders left over. Bytes that are not valid UTF-8 are replaced in a folder's text, while a
 * vault name with such bytes gives way to the fallback.
 */
#include "ui/chrome/breadcrumbs/breadcrumb_trail.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// The component as text, with invalid UTF-8 replaced.
std::string component_text(const fs::path& part) {
    const std::string& raw = part.native();
    return core::is_valid_utf8(raw) ? raw : core::to_valid_utf8(raw);
}

}  // namespace

std::string vault_display_name(const fs::path& root, std::string_view fallback) {
    std::string name = root.filename().native();
    // A root ending in a separator has an empty filename: `/home/notes/` takes `notes` from its
    // parent path, while `/` has no relative part and ends at the fallback.
    if (name.empty() && root.has_relative_path()) name = root.parent_path().filename().native();
    if (name.empty() || !core::is_valid_utf8(name)) return std::string(fallback);
    return name;
}

std::vector<FolderCrumb> folder_crumbs(const fs::path& root, const fs::path& document) {
    std::vector<FolderCrumb> crumbs;
    auto r = root.begin(), d = document.begin();
    for (; r != root.end(); ++r, ++d) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
        if (d == document.end() || *r != *d) return crumbs;
    }
    fs::path relative;
    for (; d != document.end(); ++d) relative /= *d;
    fs::path folder = root;
    size_t number = 0;
    // Root `/v` and document `/v/a/b/n.md` leave `a/b/n.md`, whose parent gives crumb 0 `a` at
    // `/v/a` and crumb 1 `b` at `/v/a/b`.
    for (const fs::path& part : relative.parent_path()) {
        folder /= part;
        std::string text = component_text(part);
        if (!text.empty()) crumbs.push_back({number, std::move(text), folder});
        ++number;
    }
    return crumbs;
}

std::string_view document_glyph(ViewKind kind, bool encrypted) {
    if (encrypted) return "🔒";
    switch (kind) {
        case ViewKind::Markdown:
            return "📄";
        case ViewKind::Canvas:
            return "🧩";
        case ViewKind::Drawing:
            return "🎨";
        case ViewKind::Base:
            return "📊";
        case ViewKind::Image:
            return "🖼️";
        case ViewKind::Pdf:
            return "📑";
        case ViewKind::Other:
            return "📎";
        case ViewKind::AgentChat:
            return "🤖";
        case ViewKind::Terminal:
            return "💻";
    }
    return "📄";
}

}  // namespace ombrix::app
