/*
 * Carries an element through layout, prepaint and paint, keeping its layout id and bounds between
 * them. Elements draw their memory from the block cache.
 */
#include "ombrix/ui/element.hpp"

#include "block_cache.hpp"

#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

void* Element::operator new(std::size_t size) {
    return detail::take_block(size);
}

void Element::operator delete(void* block, std::size_t size) noexcept {
    detail::give_block(block, size);
}

AnyElement::AnyElement(std::string text) : element_(std::make_unique<Text>(std::move(text))) {}

LayoutId AnyElement::request_layout(Window& window) {
    // An empty holder still requests a default node, so its parent gets a valid id for each child.
    layout_id_ = element_ ? element_->request_layout(window) : window.request_layout(Style{}, {});
    laid_out_ = true;
    return layout_id_;
}

void AnyElement::prepaint(Window& window) {
    if (!laid_out_) return;
    bounds_ = window.layout_bounds(layout_id_);
    if (element_) element_->prepaint(bounds_, window);
}

// Uses the caller's bounds instead of the computed ones. paint still requires an earlier
// request_layout.
void AnyElement::prepaint_at(Bounds bounds, Window& window) {
    bounds_ = bounds;
    if (element_) element_->prepaint(bounds_, window);
}

void AnyElement::paint(Window& window) {
    if (element_ && laid_out_) element_->paint(bounds_, window);
}

}  // namespace ombrix::ui
