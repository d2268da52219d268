// Board operations that add cards: the toolbar's buttons and pickers, the
// shape menu, paste, the asset library and plugin runs; and select all.

#include <string>
#include <unordered_set>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/canvas/canvas_paste.hpp"
#include "ombrix/canvas/canvas_reader.hpp"

namespace ombrix::canvas {

namespace {

// Turns board commands into cards, with all cards of one command added inside a single
// apply_change. Toolbar and shape cards pass through add_placed_card, which sets their position,
// while paste and assets first build a list and then append it. Added cards become the selection,
// and the first of them becomes primary. The commands test editable() before they make ids or
// cards. select_all touches only the selection and leaves the document alone.
struct ShapeLook {
    const char* text;
    const char* text_en;
    const char* color;
    float width;
    float height;
};

// An unrecognised shape gets the process step look, so every string yields a usable result. The
// text and colour pointers refer to string literals and stay valid for the whole run.
ShapeLook flowchart_look(std::string_view shape) {
    if (shape == "terminator") return {"开始 / 结束", "Start / End", "4", 200.0f, 84.0f};
    if (shape == "diamond") return {"条件判断？", "Condition?", "3", 220.0f, 140.0f};
    if (shape == "parallelogram") return {"输入 / 输出", "Input / Output", "2", 220.0f, 110.0f};
    if (shape == "subroutine") return {"子流程模块", "Subprocess", "6", 240.0f, 120.0f};
    return {"流程节点", "Process step", "5", 220.0f, 120.0f};
}

}  // namespace

// Expects a card with its id and size set; its x and y are overwritten with the point placement
// gives for the offset. Callers have already tested editable().
void BoardModel::add_placed_card(CanvasNode card, Point surface_offset) {
    Point corner = placement(surface_offset);
    card.x = corner.x;
    card.y = corner.y;
    // Copied before the lambda moves the card into the document, because the selection still needs
    // the id.
    std::string id = card.id;
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        doc.nodes.push_back(std::move(card));
        selection_.assign({id});
        primary_node_id_ = id;
        selected_edge_id_.reset();
    });
}

void BoardModel::add_text_card() {
    if (!editable()) return;
    add_placed_card({.id = new_id("node-"),
                     .type = "text",
                     .width = 250.0f,
                     .height = 150.0f,
                     .text = text_in_chinese_ ? "# 新卡片" : "# New card"},
                    {180.0f, 140.0f});
}

void BoardModel::add_group_card() {
    if (!editable()) return;
    add_placed_card({.id = new_id("node-"),
                     .type = "group",
                     .width = 420.0f,
                     .height = 280.0f,
                     .label = text_in_chinese_ ? "新建分组" : "New group"},
                    {120.0f, 96.0f});
}

void BoardModel::add_file_card(std::string_view path, std::string_view title) {
    if (!editable()) return;
    // The title becomes the card's text and the path its file; open_or_edit_primary opens the note
    // only while that path is not empty.
    add_placed_card({.id = new_id("node-"),
                     .type = "file",
                     .width = 260.0f,
                     .height = 145.0f,
                     .text = std::string(title),
                     .file = std::string(path),
                     .color = "6"},
                    {200.0f, 150.0f});
}

void BoardModel::add_image_card(const std::optional<std::string>& path) {
    if (!editable()) return;
    CanvasNode card{
        .id = new_id("node-"), .type = "image", .width = 260.0f, .height = 190.0f, .color = "2"};
    // With a path, text, file and label all hold it. Without one, file stays unset and the text
    // carries a hint instead.
    if (path) {
        card.text = *path;
        card.file = *path;
        card.label = *path;
    } else {
        card.text = text_in_chinese_
                        ? "暂无关联 Vault 图片，可在 Vault 中添加 .png/.jpg/.svg 后插入"
                        : "No vault image yet: add a .png, .jpg or .svg to the vault, then "
                          "insert it";
        card.label = text_in_chinese_ ? "图片占位卡片" : "Image placeholder";
    }
    add_placed_card(std::move(card), {220.0f, 170.0f});
}

void BoardModel::add_flowchart_shape(std::string_view shape) {
    if (!editable()) return;
    ShapeLook look = flowchart_look(shape);
    // The shape name is stored as given, even where flowchart_look fell back to the process step
    // look.
    add_placed_card({.id = new_id("flow-"),
                     .type = "text",
                     .width = look.width,
                     .height = look.height,
                     .text = text_in_chinese_ ? look.text : look.text_en,
                     .color = look.color,
                     .shape = std::string(shape)},
                    {200.0f, 150.0f});
}

void BoardModel::paste_text_or_image(std::string_view text) {
    if (!editable()) return;
    PasteClass paste = classify_canvas_paste(text);
    // Used by the image and text cases; cards from a canvas fragment keep their own coordinates,
    // shifted.
    Point corner = placement({260.0f, 160.0f});
    std::vector<CanvasNode> added;
    switch (paste.kind) {
        case PasteKind::Image:
            added.push_back({.id = new_id("node-"),
                             .type = "image",
                             .x = corner.x,
                             .y = corner.y,
                             .width = 280.0f,
                             .height = 200.0f,
                             .file = paste.value,
                             .label = paste.value,
                             .color = "2"});
            break;
        case PasteKind::AssetLibrary:
            // The library text is handed on by an event and the method returns, so document and
            // selection stay as they were.
            emit(CanvasBoardEvent::PasteAssets{std::move(paste.value)});
            return;
        case PasteKind::CanvasFragment:
            // A fragment that cannot be read adds no card.
            if (auto fragment = read_canvas_document(paste.value, ids_)) {
                for (const CanvasNode& source : fragment->nodes) {
                    CanvasNode card = source;
                    // A fresh id, since the fragment may have been copied from this very board,
                    // where its old ids are still in use.
                    card.id = new_id("node-");
                    // Shifts the copy so that it does not cover its original: a card stored at
                    // (100, 60) lands at (140, 100).
                    card.x += 40.0f;
                    card.y += 40.0f;
                    added.push_back(std::move(card));
                }
            }
            break;
        // Links and web addresses get the same text card as plain text, holding the value the
        // classifier returned.
        case PasteKind::WikiLink:
        case PasteKind::Url:
        case PasteKind::Text:
            added.push_back({.id = new_id("node-"),
                             .type = "text",
                             .x = corner.x,
                             .y = corner.y,
                             .width = 260.0f,
                             .height = 140.0f,
                             .text = paste.value,
                             .color = "5"});
            break;
    }
    apply_change([&](CanvasDocument& doc) {
        selection_.clear();
        for (CanvasNode& card : added) {
            selection_.add(card.id);
            doc.nodes.push_back(std::move(card));
        }
        // A fragment can be unreadable or hold no cards, so the selection may be empty here and
        // front() needs the guard.
        primary_node_id_ =
            selection_.empty() ? std::nullopt : std::optional<std::string>(selection_.front());
        selected_edge_id_.reset();
    });
}

void BoardModel::insert_asset_item(const CanvasAssetItem& item) {
    // An item without parts would leave `added` empty, and selection_.front() below would have no
    // card to give.
    if (item.nodes.empty() || !editable()) return;
    Point base = placement({180.0f, 140.0f});
    auto snap = [&](float v) { return snap_to_grid_ ? snap_to_grid_step(v) : v; };
    std::vector<CanvasNode> added;
    for (const CanvasAssetNodeSpec& part : item.nodes) {
        // Every part is offset from the same base corner and snapped on its own, so with snapping
        // on, gaps between parts may change slightly.
        added.push_back({.id = new_id("asset-"),
                         .type = "text",
                         .x = snap(base.x + part.dx),
                         .y = snap(base.y + part.dy),
                         .width = part.width,
                         .height = part.height,
                         .text = part.text,
                         .color = part.color,
                         .shape = part.shape,
                         .vector_paths = part.vector_paths});
    }
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        selection_.clear();
        for (CanvasNode& card : added) {
            // Must come before the move on the next line, which takes the id out of the card.
            selection_.add(card.id);
            doc.nodes.push_back(std::move(card));
        }
        primary_node_id_ = selection_.front();
        selected_edge_id_.reset();
    });
}

void BoardModel::select_all() {
    std::vector<std::string> ids;
    ids.reserve(document_.nodes.size());
    for (const CanvasNode& card : document_.nodes) ids.push_back(card.id);
    selection_.assign(std::move(ids));
    // Here the last card becomes primary, whereas insertions make the first one primary; an empty
    // board has none.
    primary_node_id_ =
        selection_.empty() ? std::nullopt : std::optional<std::string>(selection_.back());
    selected_edge_id_.reset();
    redraw();
}

// ---- plugin runs ---------------------------------------------------------------

void BoardModel::apply_plugin_changes(const std::vector<BoardPluginChange::Value>& changes) {
    if (!editable()) return;
    // Gathers ids over all AddCards changes of the run, so the final selection covers every new
    // card and not just the last batch.
    std::vector<std::string> added;
    apply_change([&](CanvasDocument& doc) {
        close_menus();
        for (const auto& change : changes) {
            if (auto* cards = std::get_if<BoardPluginChange::AddCards>(&change)) {
                for (const CanvasNode& card : cards->cards) {
                    added.push_back(card.id);
                    doc.nodes.push_back(card);
                }
            } else if (auto* links = std::get_if<BoardPluginChange::AddConnectors>(&change)) {
                for (const CanvasEdge& edge : links->connectors) doc.edges.push_back(edge);
            } else if (auto* pack = std::get_if<BoardPluginChange::AddAssets>(&change)) {
                // Each item is a copy, because its category is replaced by the pack's name before
                // it is moved into the library.
                for (CanvasAssetItem item : pack->items) {
                    item.category = pack->pack;
                    assets_.push_back(std::move(item));
                }
                asset_category_ = pack->pack;
                // Sets every menu back to its default, then opens the library. It works because
                // close_menus ran before the loop; a call after it could shut the library again.
                menus_ = {};
                menus_.asset_library_open = true;
            } else if (auto* notice = std::get_if<BoardPluginChange::Notice>(&change)) {
                // With several notices in one run, the last one stays.
                asset_notice_ = notice->text;
                asset_notice_failure_ = false;
            }
        }
        // A run that adds no cards keeps the current selection. front() is read before the list is
        // moved into selection_.
        if (!added.empty()) {
            primary_node_id_ = added.front();
            selection_.assign(std::move(added));
            selected_edge_id_.reset();
        }
    });
}

void BoardModel::show_plugin_failure(std::string_view message) {
    // Shares the notice fields with show_asset_notice and imports, so it replaces whatever notice
    // was there.
    asset_notice_ =
        (text_in_chinese_ ? "插件执行失败: " : "The plugin failed: ") + std::string(message);
    asset_notice_failure_ = true;
    redraw();
}

}  // namespace ombrix::canvas
