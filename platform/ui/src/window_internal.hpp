/*
 * Gives the full definitions of two structs nested in Window, so code that reaches into their
 * fields has to include this header. One gathers a window's hitboxes, listeners, cursors, focus
 * and dispatch data, mostly in vectors, which keep insertion order and allow repeats. The other
 * holds the state displaced while a picture is recorded.
 */
#pragma once

// The window's registries, out of its public header.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ombrix/ui/window.hpp"

namespace ombrix::ui {

struct Window::Registry {
    std::vector<Hitbox> hitboxes;
    std::vector<std::pair<HitboxId, CursorStyle>> cursors;
    std::vector<MouseListener<MouseDownFn>> mouse_down;
    std::vector<MouseListener<MouseUpFn>> mouse_up;
    std::vector<MouseListener<MouseUpFn>> mouse_up_out;
    std::vector<MouseListener<MouseMoveFn>> mouse_move;
    std::vector<MouseListener<ScrollFn>> scroll;
    std::vector<MouseListener<ClickFn>> click;
    std::vector<MouseListener<HoverFn>> hover;
    std::vector<MouseMoveFn> window_mouse_move;
    std::vector<MouseUpFn> window_mouse_up;
    std::vector<MouseDownFn> window_mouse_down;
    std::vector<DispatchNode> dispatch_nodes;
    std::vector<std::pair<FocusId, std::shared_ptr<InputHandler>>> input_handlers;
    std::vector<std::pair<HitboxId, FocusHandle>> focusables;
    std::unordered_set<EntityId> rendered_entities;
    // Ownership is shared and the images are const: erasing an entry does not destroy an image
    // that someone else still holds.
    std::unordered_map<std::string, std::shared_ptr<const RenderImage>> images;
};

// What paint_picture sets aside while the picture is painted, put back
// when it is done.
struct Window::PictureRecording {
    Size size;
    Scene frame_scene;
    std::vector<Bounds> masks;
    std::vector<Transform> transforms;
    std::vector<float> opacities;
};

}  // namespace ombrix::ui
