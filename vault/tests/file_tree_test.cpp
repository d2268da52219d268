/*
 * Builds small real folders on disk, turns them into a tree of FileTreeNode values and compares
 * that tree with the expected one. The tests cover how a path gets its node type, how siblings are
 * ordered, what is hidden, and how symbolic links are kept from looping or leading outside the
 * root. Changes made to an existing tree, by adding a file or moving a node, are measured against
 * a fresh scan of the same folder, so scan is the reference for them. Scan itself is checked
 * against literal expectations and against a walk started by hand with populate_children.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "ombrix/core/temp_file.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "temp_vault.hpp"

namespace file_tree_test {

using namespace ombrix::vault;
using ombrix::vault::testing::TempFolder;

namespace {

// Takes direct children only and keeps their order, so comparing the result with a list also
// checks the sorting.
std::vector<std::string> child_names(const FileTreeNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children) names.push_back(child.name);
    return names;
}

}  // namespace

// Extensions match in any letter case. "Y.Excalidraw.MD" must be a Drawing although it also ends
// in ".MD", so the longer suffix has to win over the Markdown one. A bare ".draw" counts as a
// Drawing while a bare ".md" is Other.
TEST(NodeTypeTest, KindFromName) {
    struct Case {
        const char* name;
        NodeType expected;
    } cases[] = {
        {"Notes.MD", NodeType::Markdown},  {"a.markdown", NodeType::Markdown},
        {"img.JPEG", NodeType::Image},     {"pic.WebP", NodeType::Image},
        {"logo.svg", NodeType::Image},     {"doc.pdf", NodeType::Pdf},
        {"data.canvas", NodeType::Canvas}, {"table.base", NodeType::Base},
        {"x.draw", NodeType::Drawing},     {"Y.Excalidraw.MD", NodeType::Drawing},
        {".draw", NodeType::Drawing},      {"photo.tiff", NodeType::Other},
        {"README", NodeType::Other},       {"trailing.", NodeType::Other},
        {".md", NodeType::Other},
    };
    for (const auto& c : cases) {
        // Nothing is created under this path, so the kind has to come from the name alone.
        EXPECT_EQ(node_type_from_path(std::string("/nowhere/") + c.name), c.expected) << c.name;
    }
}

// The name alone would give Markdown. A folder must really exist at the path for the answer to be
// Folder, so the type depends on the disk as well as on the text.
TEST(NodeTypeTest, FolderWinsOverExtension) {
    TempFolder dir;
    std::filesystem::create_directories(dir.path() / "ideas.md");
    EXPECT_EQ(node_type_from_path(dir.path() / "ideas.md"), NodeType::Folder);
}

TEST(FileTreeTest, SortsFoldersFirstThenLowerCasedNames) {
    TempFolder dir;
    dir.write("b", "");
    dir.write("A", "");
    dir.write("c.md", "");
    std::filesystem::create_directories(dir.path() / "Z");
    dir.write("a", "");
    dir.write("a b", "");
    dir.write("ab", "");
    FileTreeNode root = file_tree::scan(dir.path());
    auto names = child_names(root);
    // Stops the test before names[0] is read from a list that may be empty. The count of seven
    // needs a file system that tells "A" from "a"; otherwise the two writes would share one file.
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "Z");
    // "A" and "a" lower-case alike and keep the listing order between them.
    std::vector<std::string> rest(names.begin() + 1, names.end());
    // A name that is not found gives rest.size(), which is past every real position, so a
    // comparison with that name on the left fails.
    auto pos = [&](const std::string& n) {
        return std::find(rest.begin(), rest.end(), n) - rest.begin();
    };
    EXPECT_LT(pos("a"), pos("a b"));
    EXPECT_LT(pos("A"), pos("a b"));
    // A space sorts before the letter "b", so "a b" comes ahead of "ab".
    EXPECT_LT(pos("a b"), pos("ab"));
    EXPECT_LT(pos("ab"), pos("b"));
    EXPECT_LT(pos("b"), pos("c.md"));
}

// A leading dot hides files and folders at each depth tried here, and a hidden folder takes its
// contents with it. A leading underscore hides nothing.
TEST(FileTreeTest, HiddenEntriesNeverAppear) {
    TempFolder dir;
    dir.write(".trash/old.md", "");
    dir.write(".notes.md", "");
    dir.write("sub/.hidden/x.md", "");
    dir.write("sub/.secret.md", "");
    dir.write("sub/visible.md", "");
    dir.write("_exports/page.html", "");
    FileTreeNode root = file_tree::scan(dir.path());
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"_exports", "sub"}));
    // Index 1 is "sub", because "_exports" sorts before it.
    EXPECT_EQ(child_names(root.children[1]), (std::vector<std::string>{"visible.md"}));
}

TEST(FileTreeTest, RootAndChildFields) {
    TempFolder dir;
    dir.write("notes/a.md", "");
    FileTreeNode root = file_tree::scan(dir.path());
    EXPECT_TRUE(root.rel_path.empty());
    EXPECT_TRUE(root.expanded);
    EXPECT_EQ(root.node_type, NodeType::Folder);
    // Unlike operator[], at() throws when the child is absent, which fails the test instead of
    // reading past the end.
    const FileTreeNode& notes = root.children.at(0);
    EXPECT_FALSE(notes.expanded);
    EXPECT_EQ(notes.rel_path, std::filesystem::path("notes"));
    const FileTreeNode& note = notes.children.at(0);
    EXPECT_EQ(note.rel_path, std::filesystem::path("notes/a.md"));
    EXPECT_EQ(note.path, dir.path() / "notes/a.md");
    EXPECT_EQ(note.node_type, NodeType::Markdown);
}

TEST(FileTreeTest, MissingOrEmptyRootHasNoChildren) {
    TempFolder dir;
    EXPECT_TRUE(file_tree::scan(dir.path()).children.empty());
    // A root that does not exist gives a node without children, not an exception.
    EXPECT_TRUE(file_tree::scan(dir.path() / "missing").children.empty());
}

TEST(FileTreeTest, RootThatIsAFileIsASingleNode) {
    TempFolder dir;
    auto file = dir.write("only.md", "x");
    FileTreeNode root = file_tree::scan(file);
    EXPECT_EQ(root.node_type, NodeType::Markdown);
    EXPECT_TRUE(root.children.empty());
}

TEST(FileTreeTest, SymlinkCycleDoesNotRecurseForever) {
    TempFolder dir;
    dir.write("a/note.md", "");
    // The link sits inside the folder it points to, so a walk that followed it would go through
    // a/loop/loop without end.
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "a" / "loop");
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "linked");
    FileTreeNode root = file_tree::scan(dir.path());
    // "a" is listed once, by its own path; the links to it show empty.
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"a", "linked"}));
    const FileTreeNode& linked = root.children[1];
    EXPECT_EQ(linked.node_type, NodeType::Folder);
    EXPECT_TRUE(linked.children.empty());
    EXPECT_EQ(child_names(root.children[0]), (std::vector<std::string>{"loop", "note.md"}));
    // The first child of "a" is "loop": a link to a folder sorts with the folders, ahead of
    // note.md.
    EXPECT_TRUE(root.children[0].children[0].children.empty());
}

namespace {

// Every node under `node` as its path relative to the root, folders ending
// in '/', in tree order.
void flatten(const FileTreeNode& node, std::vector<std::string>& out) {
    // Each node is written before its own children, so a folder is directly followed by its
    // contents. For example, "a" holding x.md gives "a/", "a/x.md".
    for (const auto& child : node.children) {
        out.push_back(child.rel_path.string() + (child.is_folder() ? "/" : ""));
        flatten(child, out);
    }
}

std::vector<std::string> flattened(const FileTreeNode& node) {
    std::vector<std::string> out;
    flatten(node, out);
    return out;
}

}  // namespace

// Folder links: never followed out of the vault's real place, and each real
// folder listed once per scan however many links lead to it.
TEST(FileTreeTest, FolderLinksStayInsideAndEachFolderIsListedOnce) {
    namespace fs = std::filesystem;
    // Declared before the cases and kept for the whole test, because one case captures it by
    // reference and links to it.
    TempFolder outside;
    outside.write("elsewhere/private.md", "");
    struct Case {
        const char* name;
        std::function<void(TempFolder&)> make;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"a link to the file system's root shows empty",
         [](TempFolder& dir) {
             dir.write("note.md", "");
             fs::create_directory_symlink("/", dir.path() / "root");
         },
         {"root/", "note.md"}},
        {"a link to a folder outside the vault shows empty",
         [&](TempFolder& dir) { fs::create_directory_symlink(outside.path(), dir.path() / "out"); },
         {"out/"}},
        {"a relative link up and out of the vault shows empty",
         [](TempFolder& dir) {
             dir.write("a/x.md", "");
             // A relative target is resolved from the folder holding the link. From "a", the first
             // ".." is the root of the vault and the second is its parent, which is outside.
             fs::create_directory_symlink("../..", dir.path() / "a" / "up");
         },
         {"a/", "a/up/", "a/x.md"}},
        {"a link DAG: each folder listed once, by its own path",
         [](TempFolder& dir) {
             // d0 holds two links to d1, and d1 holds two links to d2. If every link were
             // followed, leaf.md would appear seven times: four through d0, two through d1 and
             // once in d2 itself.
             for (int level = 0; level < 3; ++level) {
                 const std::string name = "d" + std::to_string(level);
                 fs::create_directories(dir.path() / name);
                 if (level == 2) {
                     dir.write(name + "/leaf.md", "");
                     continue;
                 }
                 for (int link = 0; link < 2; ++link) {
                     // The target is made only in the next round. A symbolic link may be created
                     // before its target exists.
                     fs::create_directory_symlink(dir.path() / ("d" + std::to_string(level + 1)),
                                                  dir.path() / name / ("l" + std::to_string(link)));
                 }
             }
         },
         {"d0/", "d0/l0/", "d0/l1/", "d1/", "d1/l0/", "d1/l1/", "d2/", "d2/leaf.md"}},
        {"links to a hidden folder: the first by path lists it, once",
         [](TempFolder& dir) {
             dir.write(".store/kept.md", "");
             // "b" is made before "a", yet "a" is expected to hold kept.md, so path order decides
             // and creation order does not.
             fs::create_directory_symlink(dir.path() / ".store", dir.path() / "b");
             fs::create_directory_symlink(".store", dir.path() / "a");
         },
         {"a/", "a/kept.md", "b/"}},
        {"a link to a note shows as the note",
         [](TempFolder& dir) {
             dir.write("real/note.md", "");
             // The listed-once rule is for folders: a note and a link to it both appear.
             fs::create_symlink(dir.path() / "real" / "note.md", dir.path() / "alias.md");
         },
         {"real/", "real/note.md", "alias.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        c.make(dir);
        FileTreeNode scanned = file_tree::scan(dir.path());
        EXPECT_EQ(flattened(scanned), c.tree);
        // The same expectation is checked a second way, by filling a hand-made root through
        // populate_children, so both entry points must treat links alike.
        FileTreeNode walked = FileTreeNode::make(dir.path(), dir.path());
        walked.expanded = true;
        file_tree::populate_children(walked, dir.path());
        EXPECT_EQ(flattened(walked), c.tree);
    }
}

TEST(FileTreeTest, InvalidUtf8NameGivesEmptyName) {
    TempFolder dir;
    // The byte 0xff never occurs in valid UTF-8. The escape ends at the dot, which is not a hex
    // digit.
    dir.write(std::string("bad\xff.md"), "");
    FileTreeNode root = file_tree::scan(dir.path());
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].name, "");
    // The kind is still found although the name came out empty.
    EXPECT_EQ(root.children[0].node_type, NodeType::Markdown);
}

TEST(FileTreeTest, AddedFileLandsWhereAScanPutsIt) {
    struct Case {
        const char* file;
        file_tree::AddedFile expected;
    };
    const Case cases[] = {
        {"m.md", file_tree::AddedFile::Added},                 // between files of the root
        {"0 first.txt", file_tree::AddedFile::Added},          // before every file, after folders
        {"sub/zz.html", file_tree::AddedFile::Added},          // last in a folder
        {"sub/deep/Q.svg", file_tree::AddedFile::Added},       // a folder's folder
        {"sub/b.md", file_tree::AddedFile::Unchanged},         // listed already (replaced)
        {".hidden/x.md", file_tree::AddedFile::Unchanged},     // a scan leaves it out
        {"sub/.x.md", file_tree::AddedFile::Unchanged},        // likewise
        {"new folder/a.md", file_tree::AddedFile::NeedsScan},  // a folder the tree lacks
        {"sub/deep", file_tree::AddedFile::NeedsScan},         // a folder, not a file
    };
    for (const Case& c : cases) {
        TempFolder dir;
        dir.write("a.md", "");
        dir.write("z.md", "");
        dir.write("sub/b.md", "");
        dir.write("sub/deep/p.md", "");
        // Scanned before the new file is written, so the tree is out of date in the way add_file
        // has to mend.
        FileTreeNode tree = file_tree::scan(dir.path());
        // "sub/deep" already exists as a folder, so there is no file to write for that case.
        if (std::string(c.file) != "sub/deep") dir.write(c.file, "written");
        const FileTreeNode before = tree;
        EXPECT_EQ(file_tree::add_file(tree, dir.path(), dir.path() / c.file), c.expected) << c.file;
        if (c.expected == file_tree::AddedFile::Added) {
            // Comparing whole trees checks the position and the fields of the new node, not just
            // its presence.
            EXPECT_EQ(tree, file_tree::scan(dir.path())) << c.file;
        } else {
            EXPECT_EQ(tree, before) << c.file;
        }
    }
}

// After an entry is renamed or moved on disk, moving its node gives the
// tree a scan would give; what the tree cannot place leaves it as it was.
TEST(FileTreeTest, MovedNodeLandsWhereAScanPutsIt) {
    // One folder serves all the cases, so they depend on their order: each starts from what the
    // earlier renames left. Notes/Deep, for instance, becomes Notes/Aa, then Zed/Aa, and ends as
    // a/Aa once Zed is renamed.
    TempFolder dir;
    dir.write("b.md", "x");
    dir.write("Notes/a.md", "x");
    dir.write("Notes/Deep/c.md", "x");
    dir.write("Notes/Deep/pic.png", "x");
    dir.write("Zed/z.md", "x");
    struct Case {
        std::string from;
        std::string to;
        file_tree::MovedNode expected;
    } cases[] = {
        {"b.md", "A b.md", file_tree::MovedNode::Moved},                    // first among files now
        {"A b.md", "zz.canvas", file_tree::MovedNode::Moved},               // kind follows the name
        {"Notes/Deep", "Notes/Aa", file_tree::MovedNode::Moved},            // children follow
        {"Notes/Aa", "Zed/Aa", file_tree::MovedNode::Moved},                // into another folder
        {"Zed/Aa/pic.png", "Zed/Aa/Pic.png", file_tree::MovedNode::Moved},  // letter case
        {"Zed", "a", file_tree::MovedNode::Moved},                          // folders stay first
        {"a/z.md", ".hidden.md", file_tree::MovedNode::Moved},              // hidden: gone
        {"missing.md", "x.md", file_tree::MovedNode::NeedsScan},
        {".hidden.md", "shown.md", file_tree::MovedNode::NeedsScan},
        {"zz.canvas", "New/zz.canvas", file_tree::MovedNode::NeedsScan},  // unknown folder
    };
    for (const Case& c : cases) {
        // Taken before the rename, so the tree still shows the old place when move_node is called.
        FileTreeNode tree = file_tree::scan(dir.path());
        std::error_code ec;
        // ".hidden.md" is renamed on disk too, but the scan gave it no node, so there is nothing
        // to move. The other NeedsScan cases leave the disk alone.
        if (c.expected == file_tree::MovedNode::Moved || c.from == ".hidden.md") {
            std::filesystem::create_directories((dir.path() / c.to).parent_path(), ec);
            std::filesystem::rename(dir.path() / c.from, dir.path() / c.to, ec);
        }
        const FileTreeNode before = tree;
        EXPECT_EQ(file_tree::move_node(tree, dir.path(), dir.path() / c.from, dir.path() / c.to),
                  c.expected)
            << c.from;
        if (c.expected == file_tree::MovedNode::Moved) {
            EXPECT_EQ(tree, file_tree::scan(dir.path())) << c.from << " -> " << c.to;
        } else {
            EXPECT_EQ(tree, before) << c.from;
        }
    }
    FileTreeNode tree = file_tree::scan(dir.path());
    // c.md started in Notes/Deep and is found here after its folder was moved three times.
    EXPECT_EQ(file_tree::find_node(tree, dir.path(), dir.path() / "a" / "Aa" / "c.md")->name,
              "c.md");
    EXPECT_EQ(file_tree::find_node(tree, dir.path(), dir.path() / "a" / "nope.md"), nullptr);
    // The root itself is not found either: the result is null, just as for an unknown path.
    EXPECT_EQ(file_tree::find_node(tree, dir.path(), dir.path()), nullptr);
}

TEST(FileTreeTest, ManyFoldersScanAsOneWalkDoes) {
    // Several folders are shared out among threads: the tree and what the
    // scan gathers on the way are those of one walk on one thread.
    TempFolder dir;
    std::set<std::filesystem::path> temps;
    std::set<std::filesystem::path> encrypted;
    for (int f = 0; f < 7; ++f) {
        const std::string folder = "Folder " + std::to_string(f);
        for (int s = 0; s < 3; ++s) {
            const std::string sub = folder + "/Sub " + std::to_string(s);
            for (int n = 0; n < 5; ++n) dir.write(sub + "/Note " + std::to_string(n) + ".md", "x");
            // These 21 files end in .md like the notes beside them, but only they are expected in
            // the encrypted list.
            encrypted.insert(dir.write(sub + "/Secret.md", "VTGE and the rest"));
        }
        auto temp = ombrix::core::create_temp_file(dir.path() / folder);
        ASSERT_TRUE(temp);
        ::close(temp->fd);
        temps.insert(temp->path);
    }
    dir.write("top.md", "x");

    std::vector<std::filesystem::path> found_temps;
    std::vector<std::filesystem::path> found_encrypted;
    // The scan fills both vectors through the pointers, so they must outlive the call.
    FileTreeNode scanned = file_tree::scan_with(
        dir.path(), {.encrypted = &found_encrypted, .temp_files = &found_temps});
    // Compared as sets, so the order in which the paths were gathered does not matter.
    EXPECT_EQ(std::set(found_temps.begin(), found_temps.end()), temps);
    EXPECT_EQ(std::set(found_encrypted.begin(), found_encrypted.end()), encrypted);

    FileTreeNode walked = FileTreeNode::make(dir.path(), dir.path());
    // A scan returns its root expanded, so the hand-made root is set to match before the whole
    // trees are compared.
    walked.expanded = true;
    file_tree::populate_children(walked, dir.path());
    EXPECT_EQ(scanned, walked);
    // Seven folders and top.md.
    ASSERT_EQ(scanned.children.size(), 8u);
    // The temp file created in this folder is reported through the list and gets no node in the
    // tree.
    EXPECT_EQ(child_names(scanned.children[0]),
              (std::vector<std::string>{"Sub 0", "Sub 1", "Sub 2"}));
}
}  // namespace file_tree_test
