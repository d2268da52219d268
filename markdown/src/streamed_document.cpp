#include "ombrix/markdown/streamed_document.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "ombrix/markdown/code_fence.hpp"
#include "block_lines.hpp"
#include "inline_scan.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

namespace {

using detail::is_filler;
using detail::line_offset;

// A block that runs to a closing line of its own: once another block
// follows it, nothing after can change it.
bool is_fenced(const BlockKind& kind) {
    return kind.is<BlockKind::CodeBlock>() || kind.is<BlockKind::Mermaid>() ||
           kind.is<BlockKind::MathBlock>();
}

// The line of `text` starting at `start` as the reader sees it: without its
// line feed and the carriage returns before it (or at the text's end).
struct Line {
    std::string_view content;
    size_t next;    // where the next line starts; the text's size for the last
    bool finished;  // a line feed ends it
};

Line line_at(std::string_view text, size_t start) {
    size_t end = text.find('\n', start);
    const bool finished = end != std::string_view::npos;
    if (!finished) end = text.size();
    std::string_view content = text.substr(start, end - start);
    while (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    return {content, finished ? end + 1 : end, finished};
}

}  // namespace

// The last block while new text can only make it longer: a code fence not
// closed yet, or a paragraph whose first line is finished (so its kind is
// settled). Its text is its lines joined by "\n"; only the last line may be
// unfinished, and it is read again with each update.
struct StreamedDocument::OpenBlock {
    std::optional<CodeFence> fence;  // none: a paragraph
    // Where the line that may still change starts (the text's size after a
    // final line feed).
    size_t last_line = 0;
    // The block's text from its finished lines: bytes and lines.
    size_t finished_bytes = 0;
    size_t finished_lines = 0;
    // A fence whose closing line came but has not ended.
    bool closed = false;
    // The spans hold the unfinished line's for now.
    bool provisional = false;
    detail::GrowingInlines inlines;
    // The block's text and spans as they grow; the spans view this copy of
    // the text, and the block's `spans` show them and keep them.
    struct Growing {
        std::string text;
        std::vector<InlineSpan> spans;
        // Span texts without their escaping backslashes; a copy made by
        // `own` shares them (they only ever grow at the end).
        std::shared_ptr<std::deque<std::string>> unescaped =
            std::make_shared<std::deque<std::string>>();
    };
    std::shared_ptr<Growing> growing = std::make_shared<Growing>();

    // Lets `block` show the spans as they are now.
    void show(Block& block) const {
        block.spans = InlineSpans(growing, growing->spans.data(), growing->spans.size());
    }

    // Makes the growing text and spans this block's alone before they
    // change: a copy of the block made meanwhile keeps the ones it shows.
    void own(Block& block) {
        block.spans = InlineSpans();
        if (growing.use_count() == 1) return;
        auto copy = std::make_shared<Growing>(*growing);
        inlines.text_moved(growing->text.data(), growing->text.size(), copy->text.data(),
                           copy->spans);
        growing = std::move(copy);
    }

    // Cuts the growing text to `size` bytes and adds `more`, keeping the
    // spans on the text wherever it moves.
    void resize_text(size_t size) { growing->text.resize(size); }
    void append_text(std::string_view more) {
        std::string& text = growing->text;
        const char* before = text.data();
        const size_t size = text.size();
        text.append(more);
        if (text.data() != before) inlines.text_moved(before, size, text.data(), growing->spans);
    }

    bool ended_by(std::string_view line) const {
        const std::string_view t = detail::trim_line(line);
        return fence ? fence->closed_by(t) : detail::ends_paragraph(t);
    }
};

StreamedDocument::StreamedDocument() = default;
StreamedDocument::~StreamedDocument() = default;
StreamedDocument::StreamedDocument(StreamedDocument&&) noexcept = default;
StreamedDocument& StreamedDocument::operator=(StreamedDocument&&) noexcept = default;

void StreamedDocument::update(std::string_view text) {
    extended_ = false;
    if (text.starts_with(text_)) {
        text_.append(text.substr(text_.size()));
    } else {
        text_.assign(text);
        kept_bytes_ = 0;
        kept_blocks_ = 0;
        open_.reset();
    }
    if (!open_) {
        read_from_boundary(text);
        return;
    }
    const size_t grown = blocks_.size() - 1;
    const Growth growth = extend_open_block(text);
    if (growth == Growth::Grew) {
        extended_ = true;
        first_changed_ = grown;
        return;
    }
    open_.reset();
    read_from_boundary(text);
    if (growth == Growth::Finished) {
        extended_ = true;
        first_changed_ = std::min(first_changed_, grown);
    }
}

void StreamedDocument::read_from_boundary(std::string_view text) {
    const std::string_view tail = text.substr(kept_bytes_);
    std::vector<size_t> first_lines;
    std::vector<Block> blocks = detail::parse_with_first_lines(tail, parser_.ids(), first_lines);
    blocks_.resize(kept_blocks_);
    first_changed_ = kept_blocks_;
    if (kept_blocks_ > 0 && is_filler(blocks)) return;

    // Every block but the last two is final (the last but one too when
    // fenced): the next read starts at the first line of the first other.
    const size_t tail_start = kept_bytes_;
    const size_t last_start = tail_start + line_offset(tail, first_lines.back());
    size_t final_blocks = blocks.size() > 2 ? blocks.size() - 2 : 0;
    if (blocks.size() >= 2 && is_fenced(blocks[blocks.size() - 2].kind)) {
        final_blocks = blocks.size() - 1;
    }
    if (final_blocks > 0) {
        kept_bytes_ += line_offset(tail, first_lines[final_blocks]);
        kept_blocks_ += final_blocks;
    }
    const bool filler = is_filler(blocks);
    blocks_.insert(blocks_.end(), std::make_move_iterator(blocks.begin()),
                   std::make_move_iterator(blocks.end()));
    if (!filler) find_open_block(text, last_start);
}

void StreamedDocument::find_open_block(std::string_view text, size_t start) {
    Block& block = blocks_.back();
    auto open = std::make_unique<OpenBlock>();
    const Line first = line_at(text, start);
    if (!first.finished || detail::trim_line(first.content).empty()) return;
    size_t pos = first.next;
    if (block.kind.is<BlockKind::CodeBlock>() || block.kind.is<BlockKind::Mermaid>()) {
        open->fence = CodeFence::opened_by(detail::trim_line(first.content));
        if (!open->fence) return;
    } else if (block.kind.is<BlockKind::Paragraph>()) {
        // A first line that may be a table's header waits for the next.
        if (detail::trim_line(first.content).starts_with('|') && !line_at(text, pos).finished) {
            return;
        }
        open->finished_lines = 1;
        open->finished_bytes = first.content.size();
    } else {
        return;
    }
    size_t lines = open->finished_lines;
    size_t bytes = open->finished_bytes;
    while (pos < text.size()) {
        const Line line = line_at(text, pos);
        if (open->ended_by(line.content)) return;
        bytes += (lines > 0 ? 1 : 0) + line.content.size();
        ++lines;
        if (!line.finished) break;
        open->finished_lines = lines;
        open->finished_bytes = bytes;
        pos = line.next;
    }
    if (bytes != block.text.size()) return;
    open->last_line = pos;
    // The finished lines are scanned for good, an unfinished one for now.
    auto& growing = *open->growing;
    growing.text = block.text;
    open->inlines.start(std::string_view(growing.text).substr(0, open->finished_bytes),
                        growing.spans, *growing.unescaped);
    if (growing.text.size() > open->finished_bytes) {
        open->inlines.extend_for_now(growing.text, growing.spans, *growing.unescaped);
        open->provisional = true;
    }
    open->show(block);
    open_ = std::move(open);
}

StreamedDocument::Growth StreamedDocument::extend_open_block(std::string_view text) {
    OpenBlock& open = *open_;
    if (open.closed) {
        // A fence closed by a line that has not ended yet: the block is
        // done; what follows starts after that line.
        const Line closing = line_at(text, open.last_line);
        if (!closing.finished) return Growth::Grew;
        kept_bytes_ = closing.next;
        kept_blocks_ = blocks_.size();
        return Growth::Finished;
    }
    // The first line that ends the block, if any. A paragraph ended by a
    // line not finished yet is read again: more text may undo that.
    size_t end_line = std::string_view::npos;
    Line ender{};
    for (size_t pos = open.last_line; pos < text.size();) {
        const Line line = line_at(text, pos);
        if (open.ended_by(line.content)) {
            end_line = pos;
            ender = line;
            break;
        }
        pos = line.next;
    }
    if (end_line != std::string_view::npos && !open.fence && !ender.finished) return Growth::Ended;

    // The spans of the unfinished line are taken back; the new finished
    // lines are scanned for good, the unfinished one for now.
    Block& block = blocks_.back();
    open.own(block);
    auto& growing = *open.growing;
    if (open.provisional) {
        open.inlines.take_back(growing.spans);
        open.provisional = false;
    }
    block.text.resize(open.finished_bytes);
    open.resize_text(open.finished_bytes);
    size_t lines = open.finished_lines;
    size_t pos = open.last_line;
    const size_t stop = end_line == std::string_view::npos ? text.size() : end_line;
    std::optional<std::string_view> unfinished;
    while (pos < stop) {
        const Line line = line_at(text, pos);
        if (!line.finished) {
            unfinished = line.content;
            break;
        }
        if (lines > 0) {
            block.text.push_back('\n');
            open.append_text("\n");
        }
        block.text.append(line.content);
        open.append_text(line.content);
        ++lines;
        pos = line.next;
    }
    open.last_line = pos;
    if (block.text.size() != open.finished_bytes) {
        open.inlines.extend(growing.text, growing.spans, *growing.unescaped);
    }
    open.finished_lines = lines;
    open.finished_bytes = block.text.size();
    if (unfinished) {
        if (lines > 0) {
            block.text.push_back('\n');
            open.append_text("\n");
        }
        block.text.append(*unfinished);
        open.append_text(*unfinished);
        open.inlines.extend_for_now(growing.text, growing.spans, *growing.unescaped);
        open.provisional = true;
    }
    open.show(block);
    if (end_line == std::string_view::npos) return Growth::Grew;
    if (open.fence && !ender.finished) {
        open.closed = true;
        open.last_line = end_line;
        return Growth::Grew;
    }
    // Ended by a finished line: the block and all before it are final.
    kept_bytes_ = open.fence ? ender.next : end_line;
    kept_blocks_ = blocks_.size();
    return Growth::Finished;
}

}  // namespace ombrix::markdown
