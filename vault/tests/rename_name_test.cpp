/*
 * Tables of names pin down two helpers for renaming a file: one measures the part of the name in
 * front of its extension, the other joins typed text with the old extension unless the text brings
 * its own.
 */
#include "ombrix/vault/rename_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ombrix::vault::rename_name_test {
namespace {

TEST(RenameName, OffersTheNameWithoutTheExtensionOfItsKind) {
    struct Case {
        std::string name;
        // Counted in UTF-8 bytes, not characters: 笔记.md gives 6 because both characters take three
        // bytes. A leading dot starts no extension, so .gitignore is stem for all its 10 bytes.
        size_t stem;
    } cases[] = {
        {"Wiki links.md", 10},
        {"Board.canvas", 5},
        {"Sketch.excalidraw.md", 6},
        {"Sketch.EXCALIDRAW.MD", 6},
        {"photo.final.jpg", 11},
        {"README", 6},
        {".gitignore", 10},
        {"", 0},
        {"笔记.md", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(renamable_stem_length(c.name), c.stem) << c.name;
}

// A dot alone does not make an extension: "Version 2.0" and "Mr. Smith" still get .md appended,
// while .txt and .canvas replace it.
TEST(RenameName, KeepsTheExtensionUnlessAnotherIsTyped) {
    struct Case {
        std::string old_name;
        std::string typed;
        std::string result;
    } cases[] = {
        // No extension typed: the old one stays.
        {"Links.md", "Wiki links", "Wiki links.md"},
        {"Links.md", "Version 2.0", "Version 2.0.md"},
        {"Links.md", "Mr. Smith", "Mr. Smith.md"},
        {"Links.md", "新名字", "新名字.md"},
        {"Board.canvas", "Plan", "Plan.canvas"},
        {"Sketch.excalidraw.md", "Idea", "Idea.excalidraw.md"},
        // The same or another extension typed on purpose.
        {"Links.md", "Wiki links.md", "Wiki links.md"},
        {"Links.md", "Wiki links.MD", "Wiki links.MD"},
        {"Links.md", "Wiki links.txt", "Wiki links.txt"},
        {"Links.md", "Wiki links.markdown", "Wiki links.markdown"},
        {"Links.md", "Board.canvas", "Board.canvas"},
        {"photo.png", "photo.jpg", "photo.jpg"},
        // A file without an extension gets the name as typed.
        {"README", "NOTES", "NOTES"},
        {".gitignore", "ignore", "ignore"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_for_rename(c.old_name, c.typed), c.result) << c.old_name << " ← " << c.typed;
    }
}

}  // namespace
}  // namespace ombrix::vault::rename_name_test
