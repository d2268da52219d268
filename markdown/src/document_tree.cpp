/*
 * Builds a document tree by parsing Markdown, and turns its blocks back into text. The overload
 * without a parser makes one for that single call; the other works with the caller's.
 */
#include "ombrix/markdown/document_tree.hpp"

namespace ombrix::markdown {

DocumentTree DocumentTree::from_markdown(std::string_view text,
                                         std::optional<std::filesystem::path> path,
                                         MarkdownParser& parser) {
    DocumentTree tree;
    tree.blocks = parser.parse(text);
    tree.path = std::move(path);
    return tree;
}

DocumentTree DocumentTree::from_markdown(std::string_view text,
                                         std::optional<std::filesystem::path> path) {
    MarkdownParser parser;
    return from_markdown(text, std::move(path), parser);
}

// Only the blocks are written; path plays no part.
std::string DocumentTree::to_markdown() const {
    return MarkdownParser::serialize(blocks);
}

}  // namespace ombrix::markdown
