// The demo vault teaches the program: every shortcut its notes name is a
// chord the window has, doing what the note says, and its notes use no
// syntax the preview does not render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/chord_table.hpp"

namespace ombrix::app::demo_vault_test {
namespace {

namespace fs = std::filesystem;
using C = ChordCommand;

std::vector<std::pair<fs::path, std::string>> demo_notes() {
    std::vector<std::pair<fs::path, std::string>> out;
    const fs::path root = fs::path(OMBRIX_SOURCE_DIR) / "demo_vault";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        out.emplace_back(entry.path(), text.str());
    }
    return out;
}

// The lines outside code fences, with inline code taken out.
std::vector<std::string> prose_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("```")) {
            fenced = !fenced;
            continue;
        }
        if (!fenced) out.push_back(line);
    }
    return out;
}

std::string without_code_spans(const std::string& line) {
    return std::regex_replace(line, std::regex("`[^`]*`"), "`code`");
}

// Words that say what a command does, in the notes' two languages.
const std::map<C, std::vector<std::string>> kWords = {
    {C::CommandPalette, {"命令面板", "command palette"}},
    {C::FileFinder, {"跳转", "jump"}},
    {C::Save, {"保存", "Save"}},
    {C::SearchAll, {"搜索", "Search"}},
};

// The clause a shortcut stands in: a table row whole, else the part of the
// line between "，", "。", ", " and " and ".
std::string clause_of(const std::string& line, size_t at) {
    if (line.starts_with("|")) return line;
    static const std::vector<std::string> cuts{"，", "。", ", ", " and "};
    size_t begin = 0;
    size_t end = line.size();
    for (const std::string& cut : cuts) {
        size_t before = line.rfind(cut, at);
        if (before != std::string::npos) begin = std::max(begin, before + cut.size());
        size_t after = line.find(cut, at);
        if (after != std::string::npos) end = std::min(end, after);
    }
    return line.substr(begin, end - begin);
}

TEST(DemoVault, EveryShortcutNamedIsAChordThatDoesWhatTheNoteSays) {
    const std::regex shortcut(R"(Ctrl((?:\+(?:Shift|Alt))*)\+([A-Za-z0-9]+))");
    size_t named = 0;
    for (const auto& [path, text] : demo_notes()) {
        for (const std::string& line : prose_lines(text)) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), shortcut);
                 it != std::sregex_iterator(); ++it) {
                const std::string mods = (*it)[1];
                std::string key = (*it)[2];
                for (char& c : key) c = static_cast<char>(std::tolower(c));
                auto chord = find_chord({.key = key,
                                         .control = true,
                                         .alt = mods.find("Alt") != std::string::npos,
                                         .shift = mods.find("Shift") != std::string::npos});
                ASSERT_TRUE(chord) << path << ": " << it->str() << " is no shortcut";
                auto words = kWords.find(chord->command);
                ASSERT_NE(words, kWords.end())
                    << path << ": " << it->str() << " does something the note does not say";
                const std::string clause = clause_of(line, static_cast<size_t>(it->position()));
                bool said = false;
                for (const std::string& word : words->second) {
                    said = said || clause.find(word) != std::string::npos;
                }
                EXPECT_TRUE(said) << path << ": \"" << clause << "\" for " << it->str();
                ++named;
            }
        }
    }
    EXPECT_GT(named, 3u);
}

TEST(DemoVault, NotesUseOnlySyntaxThePreviewRenders) {
    // Strike-through, highlight and underscore emphasis are not read as
    // formatting: they would show their markers.
    const std::regex unsupported(R"(~~[^~]+~~|==[^=]+==|(^|\s)_[^_\s][^_]*_(\s|$|[.,]))");
    for (const auto& [path, text] : demo_notes()) {
        for (const std::string& line : prose_lines(text)) {
            const std::string prose = without_code_spans(line);
            EXPECT_FALSE(std::regex_search(prose, unsupported)) << path << ": " << line;
        }
    }
}

}  // namespace
}  // namespace ombrix::app::demo_vault_test
