// The board operations its chrome calls: mode chips, the menus, snapping,
// the floating bar's buttons, disconnecting a card and the asset library's
// favourites, filter and imports.

#include <algorithm>

#include <fmt/format.h>

#include "ombrix/canvas/board_model.hpp"

namespace ombrix::canvas {

// Changes the board's menus, active tool, card styles, connectors and asset shelf state. Edits of
// the document go through apply_change, while changes of view state alone end in redraw.
// Operations on a single card start from primary_node_id_ and return at once when it is unset. For
// menus, toggle_menu reads a flag through is_open, closes what is open and writes through
// menu_flag, so those two switches must map a menu to the same field.
bool BoardMenus::is_open(BoardMenu menu) const {
    switch (menu) {
        case BoardMenu::NotePicker:
            return note_picker_open;
        case BoardMenu::ImagePicker:
            return image_picker_open;
        case BoardMenu::ShapeMenu:
            return shape_menu_open;
        case BoardMenu::TemplateMenu:
            return template_menu_open;
        case BoardMenu::AssetLibrary:
            return asset_library_open;
        case BoardMenu::PluginMenu:
            return plugin_menu_open;
        case BoardMenu::AlignMenu:
            return align_menu_open;
        case BoardMenu::LayerMenu:
            return layer_menu_open;
        case BoardMenu::ExportMenu:
            return export_menu_open;
        case BoardMenu::ColorRow:
            return color_row_open;
    }
    return false;
}

namespace {

// Returns a reference so that toggle_menu can write the flag. ColorRow breaks out of the switch to
// share the last return, which gives every path a valid reference.
bool& menu_flag(BoardMenus& menus, BoardMenu menu) {
    switch (menu) {
        case BoardMenu::NotePicker:
            return menus.note_picker_open;
        case BoardMenu::ImagePicker:
            return menus.image_picker_open;
        case BoardMenu::ShapeMenu:
            return menus.shape_menu_open;
        case BoardMenu::TemplateMenu:
            return menus.template_menu_open;
        case BoardMenu::AssetLibrary:
            return menus.asset_library_open;
        case BoardMenu::PluginMenu:
            return menus.plugin_menu_open;
        case BoardMenu::AlignMenu:
            return menus.align_menu_open;
        case BoardMenu::LayerMenu:
            return menus.layer_menu_open;
        case BoardMenu::ExportMenu:
            return menus.export_menu_open;
        case BoardMenu::ColorRow:
            break;
    }
    return menus.color_row_open;
}

// Steps from unset or md to lg, xl, sm and back to unset. Any unknown value is cleared as well, so
// the next press starts the cycle again.
std::optional<std::string> next_font_size(const std::optional<std::string>& v) {
    if (!v || *v == "md") return "lg";
    if (*v == "lg") return "xl";
    if (*v == "xl") return "sm";
    return std::nullopt;
}

// Unset counts as left: the steps are center, right, then unset again.
std::optional<std::string> next_text_align(const std::optional<std::string>& v) {
    if (!v || *v == "left") return "center";
    if (*v == "center") return "right";
    return std::nullopt;
}

// Unset counts as sans: the steps are mono, serif, then unset again.
std::optional<std::string> next_font_family(const std::optional<std::string>& v) {
    if (!v || *v == "sans") return "mono";
    if (*v == "mono") return "serif";
    return std::nullopt;
}

}  // namespace

void BoardModel::choose_tool(CanvasTool tool) {
    tool_ = tool;
    close_menus();
    if (tool == CanvasTool::Connect) {
        // A card that is already primary becomes the source, so the next press on another card
        // completes the connector in on_card_mouse_down. A source chosen earlier is kept.
        if (!connect_source_id_) connect_source_id_ = primary_node_id_;
    } else {
        connect_source_id_.reset();
    }
    redraw();
}

void BoardModel::toggle_menu(BoardMenu menu) {
    // The colour row flips on its own and leaves the other menus as they are.
    if (menu == BoardMenu::ColorRow) {
        menus_.color_row_open = !menus_.color_row_open;
    } else {
        // Taken before close_menus can change the flag, so that pressing the button of an open
        // menu closes it instead of opening it again.
        bool was_open = menus_.is_open(menu);
        close_menus();
        menu_flag(menus_, menu) = !was_open;
    }
    redraw();
}

void BoardModel::toggle_snap() {
    snap_to_grid_ = !snap_to_grid_;
    close_menus();
    redraw();
}

void BoardModel::open_or_edit_primary() {
    if (!primary_node_id_) return;
    const CanvasNode* card = find_node(*primary_node_id_);
    if (!card) return;
    // A file card with a path opens its note through an event; one without a path is edited in
    // place like other cards.
    if (card->type == "file" && card->file && !card->file->empty()) {
        emit(CanvasBoardEvent::OpenNote{*card->file});
        redraw();
        return;
    }
    start_editing_node(card->id);
}

void BoardModel::cycle_primary_text_style(TextStyle style) {
    if (!primary_node_id_) return;
    std::string id = *primary_node_id_;
    apply_change([&](CanvasDocument&) {
        CanvasNode* card = edit_node(id);
        // The type is tested inside the change, on the card looked up there, so only text cards
        // get a new style.
        if (!card || card->type != "text") return;
        switch (style) {
            case TextStyle::Shape:
                card->shape = next_flowchart_shape(card->shape);
                break;
            case TextStyle::Size:
                card->font_size = next_font_size(card->font_size);
                break;
            case TextStyle::Align:
                card->text_align = next_text_align(card->text_align);
                break;
            case TextStyle::Font:
                card->font_family = next_font_family(card->font_family);
                break;
        }
    });
}

void BoardModel::press_edge_label_button(std::string_view id, bool chinese) {
    // While the inspector is hidden, a press only reveals it and selects the connector; the label
    // starts cycling with the next press.
    if (!show_inspector_) {
        show_inspector_ = true;
        select_edge(id, true);
        return;
    }
    auto at = std::find_if(document_.edges.begin(), document_.edges.end(),
                           [&](const CanvasEdge& e) { return e.id == id; });
    if (at == document_.edges.end()) return;
    std::optional<std::string> label = next_edge_label_cycle(at->label, chinese);
    // Kept as an index because edges.edit takes one, and an iterator need not survive the edit.
    std::size_t index = static_cast<std::size_t>(at - document_.edges.begin());
    bool applied = apply_change([&](CanvasDocument& doc) { doc.edges.edit(index).label = label; });
    // The label text is sent out only when the change went in and this connector is the selected
    // one; a removed label sends an empty text.
    if (applied && selected_edge_id_ && *selected_edge_id_ == id) {
        outbox_.edge_label_text = label.value_or("");
    }
}

void BoardModel::disconnect_primary() {
    if (!primary_node_id_) return;
    std::string id = *primary_node_id_;
    auto touches = [&](const CanvasEdge& e) { return e.from_node == id || e.to_node == id; };
    // Tested ahead of apply_change, so a card without connectors causes no change at all.
    if (std::none_of(document_.edges.begin(), document_.edges.end(), touches)) return;
    apply_change([&](CanvasDocument& doc) {
        // Rebuilds the list in its old order, leaving out connectors that start or end at the
        // card.
        CowList<CanvasEdge> kept;
        for (const CanvasEdge& e : doc.edges) {
            if (!touches(e)) kept.push_back(e);
        }
        doc.edges = std::move(kept);
        close_menus();
    });
}

void BoardModel::insert_asset_items(const std::vector<CanvasAssetItem>& items) {
    if (!editable()) return;
    Point base = placement({180.0f, 140.0f});
    auto snap = [&](float v) { return snap_to_grid_ ? snap_to_grid_step(v) : v; };
    std::vector<CanvasNode> added;
    float shift = 0.0f;
    // Items go side by side: `right` is the furthest right edge within an item, and shift grows by
    // that plus kSnapStep. With two items 200 and 120 wide whose parts start at dx 0, the second
    // begins at 200 + kSnapStep and a third would begin at 320 + 2 * kSnapStep, before snapping.
    for (const CanvasAssetItem& item : items) {
        float right = 0.0f;
        for (const CanvasAssetNodeSpec& part : item.nodes) {
            added.push_back({.id = new_id("asset-"),
                             .type = "text",
                             .x = snap(base.x + shift + part.dx),
                             .y = snap(base.y + part.dy),
                             .width = part.width,
                             .height = part.height,
                             .text = part.text,
                             .color = part.color,
                             .shape = part.shape,
                             .vector_paths = part.vector_paths});
            right = std::max(right, part.dx + part.width);
        }
        // An item without parts takes no room, not even the gap.
        if (!item.nodes.empty()) shift += right + kSnapStep;
    }
    // Past this point at least one card exists, which selection_.front() below relies on.
    if (added.empty()) return;
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        selection_.clear();
        for (CanvasNode& card : added) {
            // The id is read before the next line moves the card away.
            selection_.add(card.id);
            doc.nodes.push_back(std::move(card));
        }
        primary_node_id_ = selection_.front();
        selected_edge_id_.reset();
    });
}

void BoardModel::set_asset_category(std::string category) {
    asset_category_ = std::move(category);
    redraw();
}

void BoardModel::toggle_favourite_asset(std::string_view id) {
    // A listed id is removed and an unlisted one appended, so favourites stay in the order they
    // were marked.
    auto at = std::find(favourite_asset_ids_.begin(), favourite_asset_ids_.end(), id);
    if (at != favourite_asset_ids_.end()) {
        favourite_asset_ids_.erase(at);
    } else {
        favourite_asset_ids_.emplace_back(id);
    }
    redraw();
}

void BoardModel::add_imported_assets(std::vector<CanvasAssetItem> items) {
    asset_notice_ = text_in_chinese_ ? fmt::format("已导入 {} 个 .excalidrawlib 素材", items.size())
                                     : fmt::format("Imported {} .excalidrawlib item{}",
                                                   items.size(), items.size() == 1 ? "" : "s");
    // Clears the failure mark an earlier notice may have left.
    asset_notice_failure_ = false;
    for (CanvasAssetItem& item : items) assets_.push_back(std::move(item));
    redraw();
}

void BoardModel::show_asset_notice(std::string text, bool failure) {
    asset_notice_ = std::move(text);
    asset_notice_failure_ = failure;
    redraw();
}

}  // namespace ombrix::canvas
