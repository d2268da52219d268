// Embeds: board cards (base, canvas, drawing) with an open button, images
// found beside the note, at the vault root or by name anywhere in the vault,
// transclusion cards of embedded notes, and the missing-asset card. Paths
// outside the vault are never read or shown. Image files are decoded off
// the interface thread, only when they are regular files of at most 64 MB.

#include <fmt/core.h>

#include <system_error>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/view.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/decoded_pictures.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/render_preview_block.hpp"
#include "ui/preview/rich_blocks_model.hpp"

namespace ombrix::app {

namespace {

namespace fs = std::filesystem;
using Cx = ui::Context<AppWindow>;

// A path counts as inside when `confine_to_root` yields a result for the vault's root. The image
// lookup, the board cards and the transclusions all go through this check before they use a path.
bool inside_vault(const AppWindow& w, const fs::path& p) {
    auto confined = core::confine_to_root(w.vault.root(), p);
    return confined.has_value();
}

// Empties the lookups of an older tree generation (files added, removed
// or changed since).
EmbedCache& fresh_embed_cache(AppWindow& w) {
    // All lookups share the tree generation as their one sign of age, so they are dropped together
    // on any change of it. Code that reads the image or transclusion cache must come through here
    // first, or it may get results for files that have since moved or gone.
    EmbedCache& cache = w.preview->embed_cache;
    const uint64_t generation = w.vault.tree_generation();
    if (cache.generation != generation) {
        cache.generation = generation;
        cache.image_paths.clear();
        cache.files.reset();
        // This cache sits in the preview state and not in `EmbedCache`, so it has to be emptied
        // separately under the same generation.
        w.preview->transclusion_cache.clear();
    }
    return cache;
}

// Resolves an image source in two passes: first without a file list, then, only if that fails,
// with the list of all the vault's files. The outcome of either is remembered, so a frame that
// draws the same embed again touches no files here.
std::optional<fs::path> find_image(AppWindow& w, std::string_view src) {
    EmbedCache& cache = fresh_embed_cache(w);
    std::optional<fs::path> folder;
    if (w.doc->path.has_parent_path()) folder = w.doc->path.parent_path();
    // The note's folder is part of the key because the same source can mean different files:
    // "pic.png" in a note under `a` and in one under `b` must not share an entry. The line feed
    // keeps the two parts apart.
    std::string key = fmt::format("{}\n{}", folder ? folder->string() : std::string(), src);
    // A hit may hold an empty optional, which means the image was already looked for and not
    // found.
    if (auto it = cache.image_paths.find(key); it != cache.image_paths.end()) return it->second;
    auto exists = [](const fs::path& p) {
        // With an error code, a path that cannot be examined counts as absent instead of throwing
        // during rendering.
        std::error_code ec;
        return fs::exists(p, ec);
    };
    auto inside = [&](const fs::path& p) { return inside_vault(w, p); };
    // `files` starts empty, so the first pass cannot match by name and needs no walk of the vault.
    ImageLookup lookup{.root = w.vault.root(),
                       .note_folder = folder,
                       .files = {},
                       .exists = exists,
                       .inside = inside};
    std::optional<fs::path> found = resolve_image_path(src, lookup);
    if (!found) {
        // The by-name search over every file of the vault.
        if (!cache.files) {
            // The list is gathered once per tree generation and shared by all image sources, so
            // several missing images do not each walk the vault.
            std::vector<fs::path> files;
            for (const auto& node : w.vault.collect_files()) files.push_back(node.path);
            cache.files = std::move(files);
        }
        lookup.files = *cache.files;
        // Runs the same resolver with the same root and folder; only the file list differs, so any
        // new result comes from the search by name.
        found = resolve_image_path(src, lookup);
    }
    // Misses are stored as well as finds. The key is moved only here, after its last use.
    cache.image_paths.emplace(std::move(key), found);
    return found;
}

// Serves both for a source that was not found and for one that leads outside the vault. It shows
// the source as written in the note, never a resolved path.
ui::AnyElement missing_asset_card(const BlockView& v, std::string_view src) {
    const ThemeRoles& r = v.roles;
    return ui::div()
        .id(fmt::format("embed-missing-{}", v.index))
        .p(ui::px(12))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border_strong)
        .text_size(ui::px(12))
        .text_color(r.warning)
        .child(ui::text(fmt::format(
            "{}: {}",
            v.chinese ? "🖼️ 未找到嵌入资源" : "🖼️ Embedded asset not found",
            src)));
}

// Finds the file, asks for its decoded picture and draws whichever state that is in. It is also
// the last resort for note embeds that give nothing to show, so a source that is no image at all
// can arrive here and end as the missing card.
ui::AnyElement image_steps(const BlockView& v, const markdown::BlockKind::Image& img) {
    std::optional<fs::path> path = find_image(v.w, img.src);
    if (!path) return missing_asset_card(v, img.src);
    const ThemeRoles& r = v.roles;
    // The call returns a state rather than waiting for the decoding, so each of the three states
    // needs something to draw.
    const PreviewImage& picture = decoded_picture(v.w, *path, v.cx);
    ui::Div box = ui::div()
                      .id(fmt::format("embed-image-{}", v.index))
                      .flex_col()
                      .gap(ui::px(4))
                      .rounded(ui::px(6))
                      .border_1()
                      .border_color(r.border)
                      .bg(r.panel)
                      .p(ui::px(8));
    switch (picture.state) {
        case ImageLoad::Ready:
            // At most its natural size: a small picture is not blown up
            // to the column's width.
            box.child(ui::img(picture.image)
                          .self_start()
                          .max_w(ui::relative(1))
                          .max_h(ui::px(420))
                          .rounded(ui::px(6)));
            break;
        // The placeholder has a fixed height of 24 px, so the card does not collapse to its
        // padding while the picture is on its way.
        case ImageLoad::Loading:
            box.child(ui::div()
                          .h(ui::px(24))
                          .text_size(ui::px(12))
                          .text_color(r.text_faint)
                          .child(ui::text(v.chinese ? "图片加载中…" : "Loading image…")));
            break;
        // Here the file was found but gave no picture, which is why the message differs from that
        // of the missing card.
        case ImageLoad::Failed:
            box.child(ui::div()
                          .id(fmt::format("embed-image-failed-{}", v.index))
                          .text_size(ui::px(12))
                          .text_color(r.warning)
                          .child(ui::text(fmt::format("{}: {}",
                                                      v.chinese ? "🖼️ 无法显示图片"
                                                                : "🖼️ Image cannot be shown",
                                                      img.src))));
            break;
    }
    // The caption is added after the switch, so it appears under a picture, a placeholder or a
    // failure alike. A missing or empty alternative text adds no child, and so no stray gap.
    if (img.alt && !img.alt->empty()) {
        box.child(
            ui::div().text_size(ui::px(12)).text_color(r.text_faint).child(ui::text(*img.alt)));
    }
    return box;
}

// What sets one kind of board card apart from another, including the node type its button opens.
// The texts are pointers to string literals, so copying a look allocates nothing. The values are
// given by position in `board_look`, so the order of the fields must match there.
struct BoardLook {
    const char* id_prefix;
    vault::NodeType type;
    ui::Rgba color;
    ui::Rgba badge_color;
    const char* title_zh;
    const char* title_en;
    const char* badge_zh;
    const char* badge_en;
    const char* button_zh;
    const char* button_en;
    const char* hint_zh;
    const char* hint_en;
};

// Picks the texts, colours and node type for a board kind.
BoardLook board_look(EmbedKind kind, const ThemeRoles& r) {
    switch (kind) {
        case EmbedKind::Base:
            return {"base-open",
                    vault::NodeType::Base,
                    r.warning,
                    r.warning,
                    "🗂️ 嵌入多维表",
                    "🗂️ Embedded Database",
                    "多维数据表",
                    "Database Table",
                    "🗂️ 打开多维数据库",
                    "🗂️ Open Database Table",
                    "双击或点击右上角按钮即可进入多维数据库",
                    "Double-click or click button above to enter database"};
        case EmbedKind::Canvas:
            return {"canvas-open",
                    vault::NodeType::Canvas,
                    r.accent,
                    r.accent_alt,
                    "🧩 嵌入流程图白板",
                    "🧩 Embedded Canvas",
                    "流程图画布",
                    "Canvas Board",
                    "↗ 打开白板流程图",
                    "↗ Open Canvas Board",
                    "双击或点击右上角按钮即可进入无限画布协同编辑",
                    "Double-click or click button above to edit in infinite canvas"};
        // Stands for drawings: `render_image_block` sends only drawings, canvases and bases to
        // `board_card`, and the other two have their own cases above.
        default:
            return {"draw-open",
                    vault::NodeType::Drawing,
                    r.success,
                    r.teal,
                    "🎨 嵌入手绘草图",
                    "🎨 Embedded Drawing",
                    "草图白板",
                    "Sketchpad",
                    "✏️ 打开草图白板",
                    "✏️ Open Sketchpad",
                    "手绘画布文档 · 双击或点击按钮查看",
                    "Freehand drawing board · Double click or click button to view"};
    }
}

// Carries the look only; each caller attaches its own click handler. The hover colour is copied
// into the closure, which outlives the reference to the roles.
ui::Div open_button(std::string id, std::string label, ui::Rgba color, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .py(ui::px(2))
        .px(ui::px(8))
        .rounded(ui::px(4))
        .bg(r.border)
        .hover([c = r.border_strong](ui::StyleBuilder& s) { s.bg(c); })
        .cursor_pointer()
        .text_size(ui::px(12))
        .text_color(color)
        .child(ui::text(std::move(label)));
}

// The bordered card an embedded board or note is drawn in.
ui::Div embed_card_frame(std::string id, ui::Rgba border, const ThemeRoles& r) {
    // Returns the frame empty, and callers append the title row first and the content after it,
    // since children are stacked in the order they are added.
    return ui::div()
        .id(std::move(id))
        .flex_col()
        .gap(ui::px(8))
        .rounded(ui::px(8))
        .border_1()
        .border_color(border)
        .bg(r.chrome)
        .p(ui::px(12));
}

// Draws the card from the source alone. The board file is neither read nor checked for existence
// here; only its place inside the vault is tested, and the file is first needed when the button is
// clicked.
ui::AnyElement board_card(const BlockView& v, EmbedKind kind, std::string_view src) {
    const fs::path path = board_card_path(v.w.vault.root(), src);
    // Tested before anything is built, so a source that leads out of the vault never gets a button
    // that could open it.
    if (!inside_vault(v.w, path)) return missing_asset_card(v, src);
    const ThemeRoles& r = v.roles;
    const BoardLook look = board_look(kind, r);
    const bool zh = v.chinese;
    // Trimmed for display only; the path above is worked out from the source as given.
    const std::string shown(core::trim(src));
    ui::Div button =
        open_button(fmt::format("{}-{}", look.id_prefix, v.index),
                    zh ? look.button_zh : look.button_en, look.color, r)
            .on_click(v.cx.listener(
                [path, type = look.type](AppWindow& w, const ui::ClickEvent&, ui::Window&, Cx& c) {
                    // The node type comes from the look, so it follows the embed's kind. Path and
                    // type are captured by value because the click comes long after this frame's
                    // block view is gone.
                    open_file_by_path_internal(w, path, type, c);
                }));
    return embed_card_frame(fmt::format("embed-board-{}", v.index), look.color, r)
        .child(ui::div()
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .child(ui::div()
                              .flex_row()
                              .items_center()
                              .gap(ui::px(8))
                              .child(ui::div()
                                         .id(fmt::format("embed-board-title-{}", v.index))
                                         .text_size(ui::px(12))
                                         .font_weight(700)
                                         .text_color(look.color)
                                         .child(ui::text(fmt::format(
                                             "{}: [[{}]]", zh ? look.title_zh : look.title_en,
                                             shown))))
                              .child(ui::div()
                                         .py(ui::px(2))
                                         .px(ui::px(6))
                                         .rounded(ui::px(4))
                                         .bg(r.border)
                                         .text_size(ui::px(12))
                                         .text_color(look.badge_color)
                                         .child(ui::text(zh ? look.badge_zh : look.badge_en))))
                   .child(std::move(button)))
        .child(ui::div()
                   .text_size(ui::px(12))
                   .text_color(r.text_muted)
                   .child(ui::text(zh ? look.hint_zh : look.hint_en)));
}

// The blocks an embed shows, read once per tree generation (a missing or
// unreadable note is remembered too, so it is not looked for every frame).
const std::optional<TransclusionEntry>& transclusion_for(AppWindow& w, const NoteEmbedRef& ref) {
    // Has to run before the lookup below, since it empties the cache when the vault's tree has
    // changed.
    fresh_embed_cache(w);
    auto& cache = w.preview->transclusion_cache;
    if (auto it = cache.find(ref.key); it != cache.end()) return it->second;
    // Stays empty when no note has that name, when its path lies outside the vault or when it
    // cannot be read. The empty result is cached in the same way as a real one.
    std::optional<TransclusionEntry> entry;
    std::optional<fs::path> path = find_path_for_note(w, ref.name);
    if (path && inside_vault(w, *path)) {
        if (auto note = w.vault.read_note(*path)) {
            markdown::DocumentTree tree = markdown::DocumentTree::from_markdown(note->second);
            std::optional<std::string_view> fragment;
            // A view into `ref`, which outlives this use. An embed without a fragment passes none,
            // which is different from passing an empty one.
            if (ref.fragment) fragment = *ref.fragment;
            auto [blocks, kind] = extract_transcluded_blocks(tree.blocks, fragment);
            // The texts are taken while the parsed tree is still alive; the cached entry keeps
            // them and the kind, not the tree.
            entry =
                TransclusionEntry{.texts = transclusion_texts(blocks, ref.fragment), .kind = kind};
        }
    }
    // The reference points into the cache, so it must not be held beyond the current rendering:
    // the next change of generation clears the entry it refers to.
    return cache.emplace(ref.key, std::move(entry)).first->second;
}

// Expects an entry with at least one text, which `render_image_block` makes sure of. The title
// depends on the kind found when the note was read.
ui::AnyElement transclusion_card(const BlockView& v, const NoteEmbedRef& ref,
                                 const TransclusionEntry& entry) {
    const ThemeRoles& r = v.roles;
    const bool zh = v.chinese;
    std::string title;
    switch (entry.kind) {
        case TransclusionKind::BlockRef:
            title =
                fmt::format("{} [[{}#{}]]", zh ? "🔗 跨文档块引用:" : "🔗 Block Reference:", ref.name,
                            ref.fragment.value_or(""));
            break;
        // For the note "Plan" and the fragment "Goals" the English title reads "📑 Section
        // Reference: [[Plan#Goals]]".
        case TransclusionKind::Section:
            title =
                fmt::format("{} [[{}#{}]]", zh ? "📑 引用章节:" : "📑 Section Reference:", ref.name,
                            ref.fragment.value_or(""));
            break;
        // Uses the whole key instead of building a link from name and fragment.
        case TransclusionKind::WholeNote:
            title = fmt::format("{} {}", zh ? "📝 嵌入笔记:" : "📝 Embedded Note:", ref.key);
            break;
    }
    ui::Div card =
        embed_card_frame(fmt::format("transclusion-{}", v.index), r.accent_alt, r)
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(ui::div()
                                  .id(fmt::format("transclusion-title-{}", v.index))
                                  .text_size(ui::px(12))
                                  .font_weight(700)
                                  .text_color(r.accent_alt)
                                  .child(ui::text(std::move(title))))
                       .child(open_button(fmt::format("transclude-open-{}", v.index),
                                          zh ? "↗ 打开原笔记" : "↗ Open Source Note", r.success, r)
                                  .on_click(v.cx.listener([name = ref.name](AppWindow& w,
                                                                            const ui::ClickEvent&,
                                                                            ui::Window&, Cx& c) {
                                      // Only the note's name is passed, so the button opens the
                                      // note without pointing to the fragment. The name is
                                      // captured as its own string, and the view of it is made at
                                      // the time of the click.
                                      open_note(w, std::string_view(name), c);
                                  }))));
    // Each text becomes a separate plain element, so its markup is not rendered again. The
    // position `k` keeps the ids distinct within one card.
    for (size_t k = 0; k < entry.texts.size(); ++k) {
        card.child(ui::div()
                       .id(fmt::format("transclusion-line-{}-{}", v.index, k))
                       .text_size(ui::px(12))
                       .line_height(ui::px(18))
                       .text_color(r.text)
                       .child(ui::text(entry.texts[k])));
    }
    return card;
}

}  // namespace

// Chooses the drawing of an embed from the kind of its source. Boards and images go straight to
// their own functions; a note is tried as a transclusion first and falls back to the image steps.
ui::AnyElement render_image_block(const BlockView& v, const markdown::BlockKind::Image& img) {
    const EmbedKind kind = classify_embed(img.src);
    switch (kind) {
        case EmbedKind::Drawing:
        case EmbedKind::Canvas:
        case EmbedKind::Base:
            return board_card(v, kind, img.src);
        case EmbedKind::Image:
            return image_steps(v, img);
        case EmbedKind::Note:
            break;
    }
    // The name is then compared with the open note's title without regard to ASCII case, so "plan"
    // inside "Plan" counts as the note embedding itself. This comes before the lookup, so such a
    // note is not read for its own embed.
    NoteEmbedRef ref = note_embed_ref(img.src);
    // A note embedding itself shows what the image steps find instead.
    if (core::ascii_iequals(ref.name, v.w.doc->title)) return image_steps(v, img);
    const std::optional<TransclusionEntry>& entry = transclusion_for(v.w, ref);
    // No entry means the note could not be had, and no texts means that nothing in it could be
    // shown. Both go to the image steps, so an embed of an unknown "Plan" for which no image turns
    // up either ends as "Embedded asset not found: Plan".
    if (!entry || entry->texts.empty()) return image_steps(v, img);
    return transclusion_card(v, ref, *entry);
}

}  // namespace ombrix::app
