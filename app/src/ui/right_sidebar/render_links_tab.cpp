// The Links tab: backlinks, outgoing links and unlinked mentions.

#include <fmt/core.h>

#include "i18n/pick_text.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/links_model.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "ui/right_sidebar/windowed_rows.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// A target exists when the vault's link rule finds a file for it, or
// "<name>.md" lies in the vault root (as opening it would find).
bool target_exists(const AppWindow& w, const vault::LinkResolver& resolver, std::string_view name) {
    // The resolver's answer is enough; the disk is asked only when it finds nothing.
    if (resolver.resolve(name)) return true;
    // With an error code exists() returns false where it would otherwise throw, so a path that
    // cannot be checked counts as missing and does not break the drawing. The ending is appended
    // to the name and replaces nothing: "v1.2" is looked up as "v1.2.md".
    std::error_code ec;
    return std::filesystem::exists(w.vault.root() / (std::string(name) + ".md"), ec);
}

// The notes linking to the graph node `name`, with their paths.
std::vector<LinkingNote> linking_notes(const graph::GraphTopology& graph, std::string_view name) {
    std::vector<LinkingNote> out;
    for (std::string& linker : graph.get_backlinks(name)) {
        // The node must be looked up before the next line moves the name away. A linker without a
        // node in the graph still gets an entry, only without a path.
        const graph::NoteNode* node = graph.find(linker);
        out.push_back(LinkingNote{std::move(linker), node ? node->path : std::nullopt});
    }
    return out;
}

// The tab's rows, derived again only when the note, the mention lines, the
// file tree or the link graph changed.
const LinksModel& links_model(AppWindow& w) {
    // Takes a mutable window because the cache in the sidebar state may be refilled here. The
    // functions that draw the sections get the window as const.
    RightSidebarState& s = *w.right_sidebar;
    SidebarViewCache& cache = s.view_cache;
    // Gathers the values that stand for the inputs of the rows. The mention lines are not compared
    // themselves; sidebar_data_passes speaks for them, so code that replaces them must also change
    // that counter or the tab keeps its old rows. The tree generation matters because a created or
    // deleted file can change whether a link target exists.
    LinksSource source{.root = w.vault.root(),
                       .tree_generation = w.vault.tree_generation(),
                       .graph_revision = w.graph.revision(),
                       .title = w.doc->title,
                       .data_passes = s.sidebar_data_passes};
    if (cache.links_source != source) {
        const auto resolver = w.vault.link_resolver();
        // The graph may know the note by a name other than its title, so name_of decides, and the
        // one name is used for links in both directions.
        const std::string node(w.graph.name_of(w.doc->path, w.doc->title));
        // The callback holds w and resolver by reference, so the builder may call it only before
        // it returns and must not keep it.
        cache.links = build_links_model(
            s.backlink_mentions, linking_notes(w.graph, node), w.graph.get_forward_links(node),
            [&](std::string_view name) { return target_exists(w, *resolver, name); });
        // Stored only after the model is built. If building throws, the old source stays in place
        // and the next drawing tries again.
        cache.links_source = std::move(source);
        // The lists of this tab pass this number as rows_serial, so it has to change whenever the
        // rows may have changed. That includes the unlinked mentions, which are drawn from the
        // sidebar state and not from the model.
        ++cache.links_serial;
    }
    // The reference points into the cache and shows other rows after the next rebuild. Click
    // handlers must therefore copy what they need from it.
    return cache.links;
}

ui::Div section_header(std::string text, ui::Rgba colour) {
    return ui::div().font_weight(uint16_t{700}).text_color(colour).child(ui::text(std::move(text)));
}

// The frame shared by backlink cards and unlinked mention cards. It has no click action because
// the two differ: a backlink card can be clicked as a whole, an unlinked card only on its title
// and its badge.
ui::Div mention_card(std::string id, const ThemeRoles& r) {
    return ui::div()
        .id(std::move(id))
        .flex_col()
        .gap(ui::px(4))
        .p(ui::px(8))
        .rounded(ui::px(6))
        .bg(r.chrome)
        .border_1()
        .border_color(r.border);
}

// ---- backlinks ----

ui::Div render_backlinks(const AppWindow& w, const LinksModel& model, const ThemeRoles& r, Cx& cx) {
    // The cards come straight from the sidebar state, while the model supplies the total and the
    // names of the linking notes that have no card.
    const auto& mentions = w.right_sidebar->backlink_mentions;
    // The header shows the model's own total and not the number of cards, since linking notes
    // without a mention line are listed too.
    ui::Div section = ui::div().flex_col().gap(ui::px(6)).child(
        section_header(w.appearance->i18n.tf("sidebar.right.backlinks",
                                             {{"count", std::to_string(model.backlink_count)}}),
                       r.accent_alt));
    // Both lists must be empty before the tab says there are no backlinks. A note can be linked to
    // without a mention line, and its name then has to appear.
    if (mentions.empty() && model.other_backlinks.empty()) {
        return section.child(
            sidebar_empty_text(std::string(w.appearance->i18n.t("sidebar.right.no_backlinks")), r));
    }
    const SidebarViewCache& cache = w.right_sidebar->view_cache;
    ui::Div list = ui::div().flex_col().gap(ui::px(6));
    if (!mentions.empty()) {
        ui::Div cards = ui::div().id("backlink-mentions").flex_col().gap(ui::px(6));
        // The row callback captures the locals of this function by reference, so it is good only
        // while they live. The gap of 6 repeats that of the cards element above; change the two
        // together.
        append_list_rows(
            cards,
            {.id = "backlink-mentions",
             .geometry = cache.mention_rows,
             .rows_serial = cache.links_serial,
             .count = mentions.size(),
             .gap = 6,
             .scroll = w.right_sidebar->sidebar_scroll,
             .row =
                 [&](size_t i) {
                     const vault::VaultTaskItem& item = mentions[i];
                     // The id is built from the row number, so two mentions in one note still get
                     // different ids. The path and line are copied into the click handler, as the
                     // mention list may have been replaced by the time of the click.
                     return bordered_row(
                         mention_card(fmt::format("backlink-mention-{}", i), r)
                             .cursor_pointer()
                             .hover([bg = r.surface_raised, border = r.accent_alt](
                                        ui::StyleBuilder& s) { s.bg(bg).border_color(border); })
                             .child(
                                 ui::div()
                                     .flex_row()
                                     .items_center()
                                     .justify_between()
                                     .child(ui::div()
                                                .font_weight(uint16_t{700})
                                                .text_color(r.accent)
                                                .child(ui::text(fmt::format("← {}", item.title))))
                                     .child(sidebar_badge(fmt::format("L{}", item.line), r.teal,
                                                          r.border)))
                             .child(ui::div().text_color(r.text_muted).child(ui::text(item.text)))
                             .on_click(cx.listener([path = item.path, line = item.line](
                                                       AppWindow& self, const ui::ClickEvent&,
                                                       ui::Window& window, Cx& c) {
                                 // Opens the note only if it is not already the open one in the
                                 // Markdown view, so a click on a mention in the open note goes
                                 // straight to the jump. The other views need the open call as
                                 // well, even for the same path.
                                 if (path != self.doc->path ||
                                     self.doc->view_kind != ViewKind::Markdown) {
                                     open_file_by_path_internal(self, path,
                                                                vault::NodeType::Markdown, c);
                                     // A note that could not be opened is not jumped into.
                                     if (path != self.doc->path) return;
                                 }
                                 // The jump works on whatever note is open, so it may be reached
                                 // only when that is the mention's note. Whether opening worked is
                                 // read from doc->path, which relies on the open call having
                                 // updated it before it returns.
                                 jump_to_note_line(self, line, LineJumpFrom::Backlink, &window, c);
                             })));
                 },
             .windowed_from = kWindowedCardsFrom});
        list.child(std::move(cards));
    }
    if (!model.other_backlinks.empty()) {
        // The linking notes without a mention line, after the cards.
        ui::Div names = ui::div().id("backlink-names").flex_col().gap(ui::px(6));
        // Sets no windowed_from, unlike the cards, so these one-line rows use the default. They
        // share links_serial with the cards but have their own geometry.
        append_list_rows(
            names, {.id = "backlink-names",
                    .geometry = cache.backlink_rows,
                    .rows_serial = cache.links_serial,
                    .count = model.other_backlinks.size(),
                    .gap = 6,
                    .scroll = w.right_sidebar->sidebar_scroll,
                    .row = [&](size_t i) {
                        // A reference into the cached model, good for drawing only. The click
                        // handler below captures the name by value, which makes a copy.
                        const std::string& name = model.other_backlinks[i];
                        return ui::div()
                            .id("backlink-" + name)
                            .py(ui::px(4))
                            .px(ui::px(8))
                            .rounded(ui::px(6))
                            .bg(r.chrome)
                            .cursor_pointer()
                            .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                            .text_color(r.accent)
                            .child(ui::text(fmt::format("← {}", name)))
                            .on_click(cx.listener(
                                [name](AppWindow& self, const ui::ClickEvent&, ui::Window&, Cx& c) {
                                    // Only the name is known for these rows, so the note is opened
                                    // by name and without a jump to a line.
                                    open_note(self, std::string_view(name), c);
                                }));
                    }});
        list.child(std::move(names));
    }
    return section.child(std::move(list));
}

// ---- outgoing links ----

ui::Div render_outgoing(const AppWindow& w, const LinksModel& model, const ThemeRoles& r, Cx& cx) {
    // The pattern is picked by locale at run time, which is why it goes through fmt::runtime. Four
    // links give "Outgoing Links (4)".
    ui::Div section = ui::div().flex_col().gap(ui::px(4)).child(section_header(
        fmt::format(fmt::runtime(pick_text(w.appearance->locale, "出链 (Outgoing - {})",
                                           "Outgoing Links ({})")),
                    model.outgoing.size()),
        r.success));
    // Returns before the list is built, so the header with its 0 is followed by the empty text
    // alone.
    if (model.outgoing.empty())
        return section.child(sidebar_empty_text(
            std::string(pick_text(w.appearance->locale, "暂无出链", "No outgoing links")), r));
    const SidebarViewCache& cache = w.right_sidebar->view_cache;
    ui::Div list = ui::div().id("outgoing-list").flex_col().gap(ui::px(4));
    append_list_rows(
        list, {.id = "outgoing-list",
               .geometry = cache.outgoing_rows,
               .rows_serial = cache.links_serial,
               .count = model.outgoing.size(),
               .gap = 4,
               .scroll = w.right_sidebar->sidebar_scroll,
               .row = [&](size_t i) {
                   // Whether the target is missing was settled when the model was built, so
                   // drawing does not touch the disk. A file created since then shows once the
                   // tree generation has changed and links_model has built the rows again.
                   const OutgoingRow& row = model.outgoing[i];
                   // The name may shrink below the width of its text because its minimum width is
                   // 0; without that, truncate() would have no room to act and a long name would
                   // push the badge out of the row.
                   ui::Div item =
                       ui::div()
                           .id("forward-" + row.name)
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .gap(ui::px(8))
                           .py(ui::px(4))
                           .px(ui::px(8))
                           .rounded(ui::px(6))
                           .bg(r.chrome)
                           .cursor_pointer()
                           .hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); })
                           .child(ui::div()
                                      .flex_shrink()
                                      .min_w(ui::px(0))
                                      .truncate()  // a long name gives way to the badge
                                      .text_color(row.missing ? r.warning : r.success)
                                      .child(ui::text((row.missing ? "✨ " : "→ ") + row.name)));
                   // Added only for a missing target. The badge must not shrink, so the name alone
                   // gives up width.
                   if (row.missing) {
                       item.child(sidebar_badge(std::string(pick_text(w.appearance->locale,
                                                                      "待创建", "To create")),
                                                r.warning, r.border)
                                      .flex_shrink_0());
                   }
                   // The same open_note call serves existing and missing targets; the row does not
                   // tell them apart at the click. The item is moved because it is a named local
                   // whose chain ends here.
                   return std::move(item).on_click(cx.listener(
                       [name = row.name](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                         Cx& c) { open_note(self, std::string_view(name), c); }));
               }});
    return section.child(std::move(list));
}

// ---- unlinked mentions ----

ui::Div render_unlinked(const AppWindow& w, const ThemeRoles& r, Cx& cx) {
    // Read directly from the sidebar state, which is why this section takes no model. Its rows
    // still depend on links_serial, so links_model must have run before.
    const auto& mentions = w.right_sidebar->unlinked_mentions;
    ui::Div header = ui::div().flex_row().items_center().justify_between().child(section_header(
        fmt::format(fmt::runtime(pick_text(w.appearance->locale, "未链接提及 (Unlinked - {})",
                                           "Unlinked Mentions ({})")),
                    mentions.size()),
        r.warning));
    // The button for linking all mentions appears only if there is something to link.
    if (!mentions.empty()) {
        header.child(
            ui::div()
                .id("unlinked-link-all-btn")
                .px(ui::px(6))
                .py(ui::px(2))
                .rounded(ui::px(4))
                .bg(r.border)
                .text_color(r.success)
                .cursor_pointer()
                .whitespace_nowrap()
                .hover([bg = r.success, fg = r.panel](ui::StyleBuilder& s) {
                    s.bg(bg).text_color(fg);
                })
                .child(ui::text(
                    std::string(pick_text(w.appearance->locale, "🔗 全部链接", "🔗 Link All"))))
                .on_click(cx.listener([](AppWindow& self, const ui::ClickEvent&, ui::Window&,
                                         Cx& c) { convert_all_unlinked_mentions(self, c); })));
    }
    ui::Div section = ui::div().flex_col().gap(ui::px(6)).child(std::move(header));
    // The header is already in the section here, so an empty list still shows its title with 0.
    if (mentions.empty())
        return section.child(sidebar_empty_text(
            std::string(pick_text(w.appearance->locale, "暂无未加 [[]] 的纯文本提及",
                                  "No unlinked mentions")),
            r));
    const SidebarViewCache& cache = w.right_sidebar->view_cache;
    ui::Div list = ui::div().id("unlinked-mentions").flex_col().gap(ui::px(6));
    // Cards are taller than the one-line rows of the name lists, so they pass kWindowedCardsFrom
    // as their own threshold, as the backlink cards do.
    append_list_rows(
        list,
        {.id = "unlinked-mentions",
         .geometry = cache.unlinked_rows,
         .rows_serial = cache.links_serial,
         .count = mentions.size(),
         .gap = 6,
         .scroll = w.right_sidebar->sidebar_scroll,
         .row =
             [&](size_t i) {
                 const vault::VaultTaskItem& item = mentions[i];
                 // The card has two separate click targets and no action of its own: the title
                 // opens the note, the badge turns the mention into a link. Their ids need the row
                 // number, since a path may occur in more than one card.
                 return bordered_row(
                     mention_card(fmt::format("unlinked-mention-{}", i), r)
                         .child(ui::div()
                                    .flex_row()
                                    .items_center()
                                    .justify_between()
                                    .child(ui::div()
                                               .id(fmt::format("unlinked-open-{}", i))
                                               .font_weight(uint16_t{700})
                                               .text_color(r.warning)
                                               .cursor_pointer()
                                               .child(ui::text(
                                                   fmt::format("📄 {} :{}", item.title, item.line)))
                                               .on_click(cx.listener([path = item.path](
                                                                         AppWindow& self,
                                                                         const ui::ClickEvent&,
                                                                         ui::Window&, Cx& c) {
                                                   // Opens the note without jumping to the line, unlike
                                                   // a backlink card. The line number is only shown in
                                                   // the title, as in "📄 Ideas :12".
                                                   open_file_by_path_internal(
                                                       self, path, vault::NodeType::Markdown, c);
                                               })))
                                    .child(sidebar_badge(std::string(pick_text(w.appearance->locale,
                                                                               "🔗 链接", "🔗 Link")),
                                                         r.accent, r.border)
                                               .id(fmt::format("unlinked-link-btn-{}", i))
                                               .cursor_pointer()
                                               .hover([bg = r.accent,
                                                       fg = r.panel](ui::StyleBuilder& s) {
                                                   s.bg(bg).text_color(fg);
                                               })
                                               .on_click(cx.listener(
                                                   [path = item.path](AppWindow& self,
                                                                      const ui::ClickEvent&,
                                                                      ui::Window&, Cx& c) {
                                                       // Only the path is handed over, not the line, so two
                                                       // cards of the same note ask for the same
                                                       // conversion.
                                                       convert_unlinked_mention(self, path, c);
                                                   }))))
                         .child(ui::div().text_color(r.text_muted).child(ui::text(item.text))));
             },
         .windowed_from = kWindowedCardsFrom});
    return section.child(std::move(list));
}

}  // namespace

// The model has to be fetched first: this brings the cache and links_serial up to date, and the
// three sections read both. The reference stays good throughout, because the sections take the
// window as const and do not rebuild the cache. The sections are added to the element the caller
// passed in, so nothing is returned.
void render_links_tab(ui::Div& into, AppWindow& w, const ThemeRoles& r, SidebarCx& cx) {
    const LinksModel& model = links_model(w);
    into.child(render_backlinks(w, model, r, cx))
        .child(render_outgoing(w, model, r, cx))
        .child(render_unlinked(w, r, cx));
}

}  // namespace ombrix::app
