/*
 * Builds tabs and answers questions about what they show. Each factory derives a title, wraps the
 * path or a plain kind in an ItemKind and has make attach a fresh id. ItemKind is a variant:
 * file_path gives uniform access to the kinds backed by a file, and same_content builds on it to
 * decide whether two tabs would show the same thing, regardless of id, title or pin.
 */
#include "ombrix/workspace/tab.hpp"

#include <utility>

#include "ombrix/core/path.hpp"
#include "ombrix/core/path_compare.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::workspace {

namespace {

// The fallback also covers stems that are not valid UTF-8, so such bytes do not reach a title.
std::string stem_or(const fs::path& path, const char* fallback) {
    auto stem = core::file_stem(path);
    if (stem && core::is_valid_utf8(*stem)) return *stem;
    return fallback;
}

TabItem make(core::UuidGenerator& ids, std::string title, ItemKind kind) {
    TabItem tab;
    tab.id = Uuid::generate(ids);
    tab.title = std::move(title);
    tab.kind = std::move(kind);
    return tab;
}

}  // namespace

const fs::path* ItemKind::file_path() const {
    return std::visit(
        [](const auto& v) -> const fs::path* {
            using T = std::decay_t<decltype(v)>;
            // A new kind backed by a file must be added here; otherwise it falls to nullptr, and
            // same_content would treat all its tabs as equal.
            if constexpr (std::is_same_v<T, Note> || std::is_same_v<T, Canvas> ||
                          std::is_same_v<T, Drawing> || std::is_same_v<T, Base>) {
                // Points into the variant, so it is valid only until value is assigned another
                // kind.
                return &v.path;
            } else {
                return nullptr;
            }
        },
        value);
}

fs::path* ItemKind::file_path() {
    return const_cast<fs::path*>(std::as_const(*this).file_path());
}

bool ItemKind::same_content(const ItemKind& other) const {
    // Equal indexes guarantee that other has a path whenever this one does, and that the std::get
    // below cannot throw.
    if (value.index() != other.value.index()) return false;
    if (const fs::path* mine = file_path()) return core::paths_equal(*mine, *other.file_path());
    if (const auto* graph = std::get_if<GraphView>(&value)) {
        return graph->focal_note == std::get<GraphView>(other.value).focal_note;
    }
    // Kinds with neither a path nor a focal note, such as AiChat and Terminal, match on kind
    // alone, so Pane::open_or_activate reuses an open one.
    return true;
}

TabItem TabItem::for_path(core::UuidGenerator& ids, fs::path path) {
    // The title is taken first, because path is moved into the kind below.
    std::string title = stem_or(path, "Untitled");
    auto ext = core::file_extension(path);
    // Letter case is ignored, so "Plan.CANVAS" opens as a Canvas. A missing or non-UTF-8 extension
    // becomes an empty string and falls through to Note.
    std::string lower = ext && core::is_valid_utf8(*ext) ? core::ascii_lower(*ext) : std::string();
    if (lower == "draw") return make(ids, std::move(title), ItemKind::Drawing{std::move(path)});
    if (lower == "base") return make(ids, std::move(title), ItemKind::Base{std::move(path)});
    if (lower == "canvas") return make(ids, std::move(title), ItemKind::Canvas{std::move(path)});
    return make(ids, std::move(title), ItemKind::Note{std::move(path)});
}

TabItem TabItem::note(core::UuidGenerator& ids, fs::path path) {
    // The extension still decides, so a ".canvas" path given here yields a Canvas tab.
    return for_path(ids, std::move(path));
}

TabItem TabItem::canvas(core::UuidGenerator& ids, fs::path path) {
    // Unlike for_path, this fixes the kind without looking at the extension.
    std::string title = stem_or(path, "Untitled Canvas");
    return make(ids, std::move(title), ItemKind::Canvas{std::move(path)});
}

TabItem TabItem::drawing(core::UuidGenerator& ids, fs::path path) {
    std::string title = stem_or(path, "Untitled Drawing");
    return make(ids, std::move(title), ItemKind::Drawing{std::move(path)});
}

TabItem TabItem::base(core::UuidGenerator& ids, fs::path path) {
    std::string title = stem_or(path, "Untitled Base");
    return make(ids, std::move(title), ItemKind::Base{std::move(path)});
}

TabItem TabItem::ai_chat(core::UuidGenerator& ids) {
    return make(ids, "ACP Agent", ItemKind::AiChat{});
}

TabItem TabItem::terminal(core::UuidGenerator& ids) {
    return make(ids, "终端", ItemKind::Terminal{});
}

}  // namespace ombrix::workspace
