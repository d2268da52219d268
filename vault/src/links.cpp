#include "ombrix/vault/links.hpp"

#include <fmt/format.h>

#include "byte_finder.hpp"
#include "case_fold.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

// The note a wiki-link body points at: before '|', before '#', trimmed, the
// last '/' segment, trimmed again.
std::string_view link_target(std::string_view body) {
    body = body.substr(0, body.find('|'));
    body = body.substr(0, body.find('#'));
    body = core::trim(body);
    size_t slash = body.rfind('/');
    if (slash != std::string_view::npos) body = body.substr(slash + 1);
    return core::trim(body);
}

bool line_links_to(std::string_view line, std::string_view target) {
    size_t from = 0;
    while (true) {
        size_t open = line.find("[[", from);
        if (open == std::string_view::npos) return false;
        size_t close = line.find("]]", open + 2);
        if (close == std::string_view::npos) return false;
        if (core::ascii_iequals(link_target(line.substr(open + 2, close - open - 2)), target)) {
            return true;
        }
        from = close + 2;
    }
}

// One character of a line with its byte offset.
struct Char {
    size_t offset;
    char32_t cp;
};

std::vector<Char> decode_chars(std::string_view text) {
    std::vector<Char> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        auto cp = core::decode_utf8(text, i);
        if (!cp) {
            i = start + 1;
            cp = 0xFFFD;
        }
        out.push_back({start, *cp});
    }
    return out;
}

bool is_word_char(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '_';
}

std::string lower_one(char32_t cp) {
    std::string out;
    detail::append_lower_char(out, cp);
    return out;
}

// The title prepared for mention tests: its characters and their lower-case
// forms.
struct MentionTitle {
    std::vector<char32_t> chars;
    std::vector<std::string> lowered;

    explicit MentionTitle(std::string_view title) {
        for (const auto& c : decode_chars(title)) {
            chars.push_back(c.cp);
            lowered.push_back(lower_one(c.cp));
        }
    }
};

std::optional<std::pair<size_t, size_t>> find_span(std::string_view line, const MentionTitle& t) {
    const size_t n = t.chars.size();
    if (n < 2) return std::nullopt;
    const std::vector<Char> chars = decode_chars(line);
    auto begins_with = [&](size_t i, char a, char b) {
        return i + 1 < chars.size() && chars[i].cp == static_cast<char32_t>(a) &&
               chars[i + 1].cp == static_cast<char32_t>(b);
    };
    auto mention_at = [&](size_t i) {
        if (chars.size() < i + n) return false;
        for (size_t k = 0; k < n; ++k) {
            char32_t c = chars[i + k].cp;
            if (c == t.chars[k]) continue;
            if (c < 0x80 && t.chars[k] < 0x80) {
                // ASCII on both sides: equal after ASCII lower-casing.
                char32_t a = (c >= 'A' && c <= 'Z') ? c | 0x20 : c;
                if (t.lowered[k].size() != 1 || static_cast<char32_t>(t.lowered[k][0]) != a) {
                    return false;
                }
                continue;
            }
            if (lower_one(c) != t.lowered[k]) return false;
        }
        bool left = i == 0 || !is_word_char(t.chars.front()) || !is_word_char(chars[i - 1].cp);
        bool right = i + n == chars.size() || !is_word_char(t.chars.back()) ||
                     !is_word_char(chars[i + n].cp);
        return left && right;
    };
    bool in_link = false;
    bool in_code = false;
    size_t i = 0;
    while (i < chars.size()) {
        if (in_link || in_code) {
            if (begins_with(i, '[', '[')) {
                in_link = true;
                i += 2;
            } else if (in_link && begins_with(i, ']', ']')) {
                in_link = false;
                i += 2;
            } else {
                if (chars[i].cp == '`') in_code = !in_code;
                i += 1;
            }
            continue;
        }
        if (begins_with(i, '[', '[')) {
            in_link = true;
            i += 2;
            continue;
        }
        if (chars[i].cp == '`') {
            in_code = true;
            i += 1;
            continue;
        }
        if (mention_at(i)) {
            size_t end = i + n < chars.size() ? chars[i + n].offset : line.size();
            return std::pair{chars[i].offset, end};
        }
        i += 1;
    }
    return std::nullopt;
}

}  // namespace

std::vector<VaultTaskItem> find_backlink_mentions(Vault& vault, std::string_view title) {
    std::vector<VaultTaskItem> out;
    const std::string_view target = core::trim(title);
    if (target.empty()) return out;
    // A link to the target holds the target's bytes (ASCII letters in any
    // case); notes without them are not walked line by line.
    const auto needle = detail::ByteFinder::ascii_fold(target);
    detail::for_each_file(vault.tree(), [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Markdown) return true;
        std::string note = detail::note_title(node);
        if (core::ascii_iequals(note, target)) return true;
        auto entry = detail::read_note_entry(vault, node);
        if (!entry) return true;
        std::string_view text = entry->raw();
        if (!needle.contains(text)) return true;
        detail::FrontMatterSkip front;
        bool fenced = false;
        core::for_each_line<core::LineEnds::LfOrCrLf>(text, [&](const core::TextLine& text_line) {
            const std::string_view line = text_line.text;
            const size_t number = text_line.number;
            if (front.skip(line, number)) return true;
            if (detail::is_fence_marker(line, true)) {
                fenced = !fenced;
                return true;
            }
            if (fenced || !line_links_to(line, target)) return true;
            out.push_back(VaultTaskItem{node.path, note,
                                        detail::trimmed_cut(line, kBacklinkTextChars), number});
            return out.size() < kMaxBacklinkLines;
        });
        return out.size() < kMaxBacklinkLines;
    });
    return out;
}

std::optional<std::pair<size_t, size_t>> find_unlinked_span_in_line(std::string_view line,
                                                                    std::string_view title) {
    return find_span(line, MentionTitle(title));
}

std::vector<VaultTaskItem> find_unlinked_mentions(Vault& vault, std::string_view title) {
    std::vector<VaultTaskItem> out;
    const std::string_view target = core::trim(title);
    const MentionTitle prepared(target);
    if (prepared.chars.size() < 2) return out;
    const auto anchor = detail::anchor_for_char_fold(target);
    detail::for_each_file(vault.tree(), [&](const FileTreeNode& node) {
        if (node.node_type != NodeType::Markdown) return true;
        std::string note = detail::note_title(node);
        if (core::ascii_iequals(note, target)) return true;
        auto entry = detail::read_note_entry(vault, node);
        if (!entry) return true;
        std::string_view body = entry->body();
        if (!anchor.empty() && !anchor.contains(body)) return true;
        bool fenced = false;
        core::for_each_line<core::LineEnds::LfOrCrLf>(body, [&](const core::TextLine& text_line) {
            const std::string_view line = text_line.text;
            const size_t number = text_line.number;
            if (detail::is_fence_marker(line, false)) {
                fenced = !fenced;
                return true;
            }
            if (fenced || !find_span(line, prepared)) return true;
            out.push_back(VaultTaskItem{node.path, note,
                                        detail::trimmed_cut(line, kMentionTextChars), number});
            return out.size() < kMaxUnlinkedMentions;
        });
        return out.size() < kMaxUnlinkedMentions;
    });
    return out;
}

core::Result<bool> link_mention_in_note(Vault& vault, const fs::path& note,
                                        std::string_view title) {
    const std::string_view target = core::trim(title);
    const MentionTitle prepared(target);
    if (prepared.chars.size() < 2) return false;
    auto text = vault.read_raw(note);
    if (!text) return core::fail(std::move(text.error()));
    ParsedNote parsed = Frontmatter::parse_with_header(*text);
    std::vector<std::string_view> views = core::split_at_line_feeds(parsed.body);
    bool fenced = false;
    for (size_t i = 0; i < views.size(); ++i) {
        std::string_view piece = views[i];
        if (detail::is_fence_marker(piece, false)) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        auto span = find_span(piece, prepared);
        if (!span) continue;
        std::string_view written = piece.substr(span->first, span->second - span->first);
        std::string link = written == target ? fmt::format("[[{}]]", target)
                                             : fmt::format("[[{}|{}]]", target, written);
        std::vector<std::string> pieces(views.begin(), views.end());
        pieces[i] =
            fmt::format("{}{}{}", piece.substr(0, span->first), link, piece.substr(span->second));
        std::string body = core::join_with_line_feeds(pieces);
        if (parsed.body.ends_with('\n') && !body.ends_with('\n')) body.push_back('\n');
        std::string content = parsed.header ? *parsed.header + body : body;
        fs::path resolved = vault.resolve_path(note);
        if (auto written_ok = vault.write_raw(resolved, content); !written_ok) {
            return core::fail(std::move(written_ok.error())
                                  .context(fmt::format("Failed to update linked mention in {}",
                                                       core::quoted_path(resolved))));
        }
        return true;
    }
    return false;
}

size_t update_wikilinks_on_rename(Vault& vault, std::string_view old_name,
                                  std::string_view new_name) {
    if (old_name.empty() || new_name.empty() || old_name == new_name) return 0;
    size_t written = 0;
    for (const auto& ref : detail::markdown_notes(vault.tree())) {
        auto entry = detail::read_note_entry(vault, ref.path);
        if (!entry) continue;
        std::string_view text = entry->raw();
        // The new text is built only from the first link that changes.
        std::string out;
        bool changed = false;
        size_t copied = 0;
        size_t pos = 0;
        while (true) {
            size_t open = text.find("[[", pos);
            if (open == std::string_view::npos) break;
            size_t close = text.find("]]", open + 2);
            if (close == std::string_view::npos) {
                pos = open + 2;
                continue;
            }
            std::string_view body = text.substr(open + 2, close - open - 2);
            size_t bar = body.find('|');
            std::string_view raw_target = body.substr(0, bar);
            std::string_view target = core::trim(raw_target);
            bool rename = core::ascii_iequals(target, old_name);
            if (rename || target.size() != raw_target.size()) {
                if (!changed) {
                    out.reserve(text.size() + 64);
                    changed = true;
                }
                out.append(text.substr(copied, open - copied));
                out += "[[";
                out += rename ? new_name : target;
                if (bar != std::string_view::npos) {
                    out.push_back('|');
                    out.append(body.substr(bar + 1));
                }
                out += "]]";
                copied = close + 2;
            }
            pos = close + 2;
        }
        if (!changed) continue;
        out.append(text.substr(copied));
        if (out == text) continue;
        if (vault.write_raw(ref.path, out)) ++written;
    }
    return written;
}

}  // namespace ombrix::vault
