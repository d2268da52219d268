#pragma once

// What the agent panel's transcript keeps between frames, kept out of the
// window's state header so that it can change without rebuilding every
// file of the window.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ombrix/agent/panel_model.hpp"
#include "ombrix/markdown/streamed_answer.hpp"
#include "ui/preview/code_block_lines.hpp"

namespace ombrix::app {

// Where a transcript row was drawn last, in px (0: not drawn yet), for a
// long transcript that builds only the rows and answer blocks near its
// viewport.
struct DrawnRow {
    float height = 0;
    // An answer's body: its top within the row, its height and the height
    // of each of its blocks.
    float body_offset = 0;
    float body_height = 0;
    std::vector<float> block_heights;
    // The body's top in the window, kept while the row is drawn.
    float body_y = 0;
};

// A long code block of an answer, kept with the revision of the row whose
// text its lines were last brought up to (0: none yet).
struct KeptAnswerCode {
    std::shared_ptr<KeptCodeBlock> kept;
    uint64_t revision = 0;
};

struct AgentTranscriptViews {
    // Answers parsed as Markdown with their web links, kept per row: a
    // growing answer is read again only from its last final block, a long
    // last block (an open code fence, a paragraph) grows in place, and
    // links are looked for in the blocks that changed.
    agent::RowCache<markdown::StreamedAnswer> parsed_rows;
    // By row position; written while frames are laid out.
    std::vector<DrawnRow> drawn_rows;
    // Long code blocks of answers, by row position and block index: their
    // lines, indexed as they stream in, and how they were drawn.
    std::map<std::pair<size_t, size_t>, KeptAnswerCode> code_blocks;
    // Code blocks of answers folded by their button, by row position and
    // block index.
    std::set<std::pair<size_t, size_t>> folded_code;

    // After the transcript was emptied.
    void forget() {
        parsed_rows.trim(0);
        drawn_rows.clear();
        code_blocks.clear();
        folded_code.clear();
    }
};

}  // namespace ombrix::app
