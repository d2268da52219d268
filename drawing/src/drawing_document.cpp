/*
 * Maps tools to names and back, and keeps a drawing's bounding boxes in step with its shapes. A
 * version counter ties the two together: the cached boxes are reused only while their version and
 * count match those of the shapes. Edits reported through the methods here raise the version and
 * patch the cache where that is possible. Code that alters `shapes` directly must report it too,
 * or an unchanged count lets old boxes pass as current.
 */
#include "ombrix/drawing/drawing_document.hpp"

#include <array>
#include <utility>
#include <variant>

#include "ombrix/drawing/drawing_geometry.hpp"
#include "ombrix/drawing/drawing_reader.hpp"

namespace ombrix::drawing {

namespace {

// Indexed by the numeric value of `DrawTool`, so the order here must follow the enum.
constexpr std::array<std::string_view, 8> kToolNames = {
    "Select", "Pen", "Rect", "Circle", "Line", "Arrow", "Text", "Eraser",
};

}  // namespace

std::string_view draw_tool_name(DrawTool tool) {
    auto index = static_cast<size_t>(tool);
    // A value past the table reads as "Select" instead of indexing out of bounds.
    return index < kToolNames.size() ? kToolNames[index] : kToolNames[0];
}

std::optional<DrawTool> draw_tool_from_name(std::string_view name) {
    for (size_t i = 0; i < kToolNames.size(); ++i) {
        if (kToolNames[i] == name) return static_cast<DrawTool>(i);
    }
    return std::nullopt;
}

DrawingDocument DrawingDocument::from_json_or_empty(std::string_view text) {
    auto read = read_drawing_text(text);
    if (auto* doc = std::get_if<DrawingDocument>(&read)) return std::move(*doc);
    return DrawingDocument{};
}

// The span views the cache itself, so a later rebuild or removal can leave it dangling.
std::span<const std::optional<Box>> DrawingDocument::shape_boxes() const {
    BoxCache& cache = box_cache_;
    if (!cache.valid || cache.version != version_ || cache.boxes.size() != shapes.size()) {
        cache.boxes.clear();
        cache.boxes.reserve(shapes.size());
        for (const DrawShape& shape : shapes) cache.boxes.push_back(shape_bounding_box(shape));
        cache.version = version_;
        cache.valid = true;
    }
    return cache.boxes;
}

void DrawingDocument::mark_shape_changed(size_t index) {
    if (index >= shapes.size()) {
        mark_changed();
        return;
    }
    // Taken before the version goes up; afterwards no cache would match.
    const bool cache_current = box_cache_.valid && box_cache_.version == version_ &&
                               box_cache_.boxes.size() == shapes.size();
    ++version_;
    single_change_ = index;
    if (cache_current) {
        box_cache_.boxes[index] = shape_bounding_box(shapes[index]);
        box_cache_.version = version_;
    }
}

std::optional<size_t> DrawingDocument::changed_shape_since(uint64_t version) const {
    // Only the last step is remembered: at version 8, asking since 7 can give an index, asking
    // since 6 gives nothing.
    if (version_ != version + 1) return std::nullopt;
    return single_change_;
}

std::optional<DrawShape> DrawingDocument::remove_shape(size_t index) {
    if (index >= shapes.size()) return std::nullopt;
    // Keep the cache when it matches this version: the other shapes' boxes
    // do not change.
    const bool cache_current = box_cache_.valid && box_cache_.version == version_ &&
                               box_cache_.boxes.size() == shapes.size();
    DrawShape removed = std::move(shapes[index]);
    shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
    // Later shapes move down one place, so no single index describes this change.
    single_change_.reset();
    if (cache_current) {
        box_cache_.boxes.erase(box_cache_.boxes.begin() + static_cast<std::ptrdiff_t>(index));
        box_cache_.version = version_;
    } else {
        box_cache_.valid = false;
    }
    return removed;
}

}  // namespace ombrix::drawing
