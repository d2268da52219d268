#pragma once

#include <string_view>
#include <unordered_map>

#include "ombrix/canvas/canvas_document.hpp"

namespace ombrix::canvas {

// Cards of a document by id, so connectors find their ends without scanning
// the card list. With duplicate ids the first card in document order wins.
// The index holds its own (shared) copy of the card list, so it stays valid
// when the document it was built from changes later; it then describes the
// cards as they were.
class CardIndex {
public:
    explicit CardIndex(const CowList<CanvasNode>& cards);

    // The first card with this id, or null.
    const CanvasNode* find(std::string_view id) const;

private:
    CowList<CanvasNode> cards_;
    std::unordered_map<std::string_view, const CanvasNode*> by_id_;
};

}  // namespace ombrix::canvas
