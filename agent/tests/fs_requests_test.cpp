/*
 * Sends JSON-RPC file requests straight to handle_fs_request, with no connection or agent process,
 * and checks both the answer and what is left on disk. Google Test builds a new fixture for each
 * test, so every test starts with an empty vault that has two neighbouring folders no request may
 * reach. Most requests go through `ask`, which turns the answer into one line of text for
 * comparison. Tests that need their own size limit or disconnect callback call the handler
 * themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "ombrix/agent/fs_requests.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "ombrix/vault/crypto.hpp"

namespace ombrix::agent::fs_requests_test {
namespace {

using testing::TempFolder;

// Holds the temporary folder and the vault path that is passed as the root of every request.
// `temp` is declared before `vault`, so it is built first and destroyed last.
class FsRequests : public ::testing::Test {
protected:
    // "vault-sibling" begins with the vault's own path as plain text, so a confinement check that
    // merely compared string prefixes would let it through.
    FsRequests() {
        vault = temp.path() / "vault";
        fs::create_directories(vault);
        fs::create_directories(temp.path() / "vault-sibling");
        fs::create_directories(temp.path() / "outside");
    }

    // Sends one request and returns its compact answer.
    std::string ask(std::string_view method, core::Json params) {
        // The id 9 has to match the one in `error_line` and in the literal answers below, because
        // whole lines are compared.
        core::Json message = json_rpc_request(9, method, std::move(params));
        auto answer = handle_fs_request(vault, message);
        return answer ? json_line(*answer) : "<none>";
    }
    // The text must be valid strict JSON, since the parse result is dereferenced without a test.
    static core::Json p(std::string_view text) { return *core::parse_json_strict(text); }

    TempFolder temp;
    fs::path vault;
};

// Builds the complete expected error line, so comparing with it checks id, code and message
// together.
std::string error_line(int code, std::string_view message) {
    return json_line(json_rpc_error(9, code, message));
}

TEST_F(FsRequests, OnlyFileRequestsWithAnIdAreAnswered) {
    EXPECT_EQ(ask("fs/read", p(R"({"path":"a"})")), "<none>");
    // The method is a known one here; the absent id alone is why no answer is expected.
    auto notification = json_rpc_notification("fs/read_text_file", p(R"({"path":"a"})"));
    EXPECT_FALSE(handle_fs_request(vault, notification));
    EXPECT_EQ(ask("fs/read_text_file", p(R"({"path":"   "})")),
              error_line(-32602, "缺少 path 参数"));
    // A path of the wrong type gets the same error as a blank one, also under the alternative
    // method spelling.
    EXPECT_EQ(ask("readTextFile", p(R"({"path":7})")), error_line(-32602, "缺少 path 参数"));
}

TEST_F(FsRequests, ConfinementTable) {
    // A link inside the vault that leads out of it: paths through it look confined as text and are
    // outside once resolved.
    fs::create_symlink(temp.path() / "outside", vault / "link");
    temp.write("outside/secret.md", "s");
    temp.write("vault/in.md", "inside");
    struct Case {
        std::string path;
        bool allowed;
    };
    // The last path is given its length, 7, so that the zero byte and the "x" after it stay in the
    // string; built from the bare literal it would end at "in.md" and be allowed.
    const Case cases[] = {
        {"in.md", true},
        {(vault / "in.md").string(), true},
        {"../outside/secret.md", false},
        {(temp.path() / "vault-sibling/x.md").string(), false},
        {"link/secret.md", false},
        {"link/new.md", false},
        {"link/a/b/new.md", false},
        {"sub/../../outside/secret.md", false},
        {std::string("in.md\0x", 7), false},
    };
    for (const auto& c : cases) {
        // Each allowed case ends by writing "w" into in.md, so without this reset the second
        // allowed case would read "w" instead of "inside".
        temp.write("vault/in.md", "inside");
        auto answer = ask("fs/read_text_file", core::Json{{"path", c.path}});
        if (c.allowed) {
            EXPECT_EQ(answer, R"({"jsonrpc":"2.0","id":9,"result":{"content":"inside"}})")
                << c.path;
        } else {
            EXPECT_NE(answer.find("-32001"), std::string::npos) << c.path << " → " << answer;
        }
        auto write = ask("fs/write_text_file", core::Json{{"path", c.path}, {"content", "w"}});
        // One comparison covers both directions: an allowed path must not give -32001, and a
        // refused one must.
        EXPECT_EQ(write.find("-32001") == std::string::npos, c.allowed) << c.path;
    }
    EXPECT_EQ(temp.read("outside/secret.md"), "s");
    EXPECT_FALSE(fs::exists(temp.path() / "outside/new.md"));
    // Writes create missing parent folders, so "link/a/b/new.md" could leave folders outside even
    // if the file itself were refused.
    EXPECT_FALSE(fs::exists(temp.path() / "outside/a"));
}

TEST_F(FsRequests, ReadSlicesLines) {
    temp.write("vault/f.md", "a\nb\nc\nd\ne\n");
    temp.write("vault/crlf.md", "a\r\nb\r\nc\r\n");
    temp.write("vault/cr-last.md", "a\r\n\r\nb\r");
    // Lines that cross the reader's buffers: a 300,000-byte line, a line
    // feed whose carriage return ends a buffer, then three short lines.
    std::string long_line(300'000, 'x');
    std::string crossing(262'143 - 2, 'y');
    temp.write("vault/big.md", "first\n" + long_line + "\n" + crossing + "\r\nu\nv\nw");
    struct Case {
        const char* file;
        const char* params;
        std::string content;
    };
    const Case cases[] = {
        {"f.md", R"({"line":3,"limit":2})", "c\nd"},
        {"f.md", R"({"line":1})", "a\nb\nc\nd\ne\n"},
        {"f.md", R"({"limit":2})", "a\nb"},
        {"f.md", R"({"line":9})", ""},
        {"f.md", R"({"limit":0})", ""},
        {"f.md", R"({"line":0,"limit":1})", "a"},
        {"crlf.md", R"({"limit":5})", "a\nb\nc"},
        {"crlf.md", R"({"line":2})", "b\nc"},
        // Empty lines count; a last line keeps a carriage return with no
        // line feed after it.
        {"cr-last.md", R"({"line":2,"limit":5})", "\nb\r"},
        {"big.md", R"({"line":2,"limit":1})", long_line},
        {"big.md", R"({"line":3,"limit":2})", crossing + "\nu"},
        {"big.md", R"({"line":5,"limit":9})", "v\nw"},
    };
    for (const auto& c : cases) {
        core::Json params = p(c.params);
        params["path"] = c.file;
        core::Json expected = core::Json::object();
        expected["content"] = c.content;
        EXPECT_EQ(ask("fs/read_text_file", params), json_line(json_rpc_result(9, expected)))
            << c.file << " " << c.params;
    }
    // A missing file inside the vault has its own code, distinct from the -32001 of a path outside
    // it.
    EXPECT_NE(ask("fs/read_text_file", p(R"({"path":"missing.md"})")).find("-32002"),
              std::string::npos);
}

// Reads and edits are bounded: a whole file, a slice of long lines or an
// edit's result beyond the limit is refused with a message, the file kept.
TEST_F(FsRequests, ReadsAndEditsAreBounded) {
    const size_t limit = 64;
    temp.write("vault/small.md", "a\nb\n");
    temp.write("vault/long.md", std::string(50, 'x') + "\n" + std::string(50, 'y') + "\n");
    // Exactly as long as the limit, which must still be accepted.
    temp.write("vault/exact.md", std::string(64, 'e'));
    // Larger than the default limit, without its size on disk.
    { std::ofstream(vault / "huge.md") << "head\n"; }
    // Reading the whole file is refused, yet its first line can be read, so the size of the file
    // alone must not decide.
    fs::resize_file(vault / "huge.md", kMaxAgentTextBytes + 10);
    struct Case {
        const char* method;
        const char* params;
        size_t limit;
        bool refused;      // answered with an error naming line/limit or the cap
        const char* kept;  // the file's text after the request ("" to skip)
    };
    // In the last case, removing every "x" would shrink the note from 102 bytes to 52, but it is
    // refused all the same: the text an edit starts from is bounded as well as its result.
    const Case cases[] = {
        {"fs/read_text_file", R"({"path":"small.md"})", limit, false, ""},
        {"fs/read_text_file", R"({"path":"exact.md"})", limit, false, ""},
        {"fs/read_text_file", R"({"path":"long.md"})", limit, true, ""},
        {"fs/read_text_file", R"({"path":"long.md","line":1,"limit":2})", limit, true, ""},
        {"fs/read_text_file", R"({"path":"long.md","line":2,"limit":1})", limit, false, ""},
        {"fs/read_text_file", R"({"path":"huge.md"})", kMaxAgentTextBytes, true, ""},
        {"fs/read_text_file", R"({"path":"huge.md","limit":1})", kMaxAgentTextBytes, false, ""},
        // 4 bytes become 2 × 40: refused, the note unchanged.
        {"fs/edit_text_file",
         R"({"path":"small.md","edits":[{"oldText":"a","newText":"0123456789012345678901234567890123456789"},{"oldText":"b","newText":"0123456789012345678901234567890123456789"}]})",
         limit, true, "a\nb\n"},
        {"fs/edit_text_file", R"({"path":"small.md","oldText":"a","newText":"aaaa"})", limit, false,
         "aaaa\nb\n"},
        {"fs/edit_text_file", R"({"path":"long.md","oldText":"x","newText":""})", limit, true, ""},
    };
    for (const Case& c : cases) {
        // The handler is called directly because `ask` has no way to pass a limit.
        auto answer = handle_fs_request(vault, json_rpc_request(9, c.method, p(c.params)), c.limit);
        ASSERT_TRUE(answer);
        const std::string line = json_line(*answer);
        EXPECT_EQ(answer->contains("error"), c.refused) << c.params << " → " << line.substr(0, 200);
        if (c.refused && std::string_view(c.method) == "fs/read_text_file") {
            EXPECT_NE(line.find("line"), std::string::npos) << line;
            EXPECT_NE(line.find("limit"), std::string::npos) << line;
        }
        if (*c.kept) {
            auto params = p(c.params);
            EXPECT_EQ(temp.read("vault/" + params["path"].get<std::string>()), c.kept) << c.params;
        }
    }
}

TEST_F(FsRequests, WriteCreatesFoldersAndEditReplacesEveryOccurrence) {
    // A write without "content" is valid and creates an empty file, along with the folders "a" and
    // "a/b".
    EXPECT_EQ(ask("fs/write_text_file", p(R"({"path":"a/b/new.md"})")),
              R"({"jsonrpc":"2.0","id":9,"result":{}})");
    EXPECT_EQ(temp.read("vault/a/b/new.md"), "");
    // All three "x" are replaced by one edit. The empty old text and the bare 7 that follow it are
    // passed over without failing the request.
    temp.write("vault/e.md", "x y x z x");
    ask("fs/edit",
        p(R"({"path":"e.md","edits":[{"oldText":"x","newText":"1"},{"old_text":""},7]})"));
    EXPECT_EQ(temp.read("vault/e.md"), "1 y 1 z 1");
    // Old text that does not occur still gets a success answer, and the note stays as it was.
    EXPECT_EQ(ask("editTextFile", p(R"({"path":"e.md","oldStr":"nope","new_str":"q"})")),
              R"({"jsonrpc":"2.0","id":9,"result":{}})");
    EXPECT_EQ(temp.read("vault/e.md"), "1 y 1 z 1");
    // The first key present decides, even when it is not a string.
    ask("fs/edit_text_file", p(R"({"path":"e.md","oldText":1,"old_str":"y"})"));
    EXPECT_EQ(temp.read("vault/e.md"), "1 y 1 z 1");
}

TEST_F(FsRequests, EncryptedNotesAreNeverDisclosedNorOverwritten) {
    auto payload = vault::crypto::encrypt_payload("secret text", "pw");
    ASSERT_TRUE(payload);
    temp.write("vault/locked.md", *payload);
    // The answer must equal this line exactly, which also shows that nothing from the note is
    // added to the refusal.
    const std::string refused = error_line(-32005, encrypted_note_refusal());
    EXPECT_EQ(ask("fs/read_text_file", p(R"({"path":"locked.md"})")), refused);
    EXPECT_EQ(ask("fs/write_text_file", p(R"({"path":"locked.md","content":"x"})")), refused);
    EXPECT_EQ(ask("fs/edit", p(R"({"path":"locked.md","oldText":"a","newText":"b"})")), refused);
    EXPECT_EQ(temp.read("vault/locked.md"), *payload);
    // A note cut short after the marker is still refused, also for a slice.
    temp.write("vault/cut.md", std::string("VTGE\x01", 5));
    EXPECT_EQ(ask("fs/read_text_file", p(R"({"path":"cut.md","limit":1})")), refused);
    EXPECT_EQ(ask("fs/write_text_file", p(R"({"path":"cut.md","content":"x"})")), refused);
    EXPECT_EQ(ask("fs/write_text_file", p(R"({"path":"beside.md","content":"x"})")),
              R"({"jsonrpc":"2.0","id":9,"result":{}})");
}

// An edit request's work is bounded: too many edits, or edits that would
// scan too much text, are refused before anything is written.
TEST_F(FsRequests, EditWorkIsBounded) {
    // 9 MiB is 9,437,184 bytes, so 28 scans come to 264,241,152 and the 29th passes 268,435,456.
    // The 30 edits used are far below the limit on their number, which leaves the scanned text as
    // the reason for refusal.
    const std::string big(9u << 20, 'a');
    struct Case {
        const char* name;
        std::string note;
        size_t edits;
        std::string refusal;
    };
    const Case cases[] = {
        {"too many edits", "abc", kMaxAgentEdits + 1, "一次最多 1000 处编辑"},
        {"too much text scanned", big, 30, "编辑需扫描的文本超过 268435456 字节"},
        {"within both limits", "abc", kMaxAgentEdits, ""},
    };
    for (const Case& c : cases) {
        temp.write("vault/storm.md", c.note);
        core::Json edits = core::Json::array();
        for (size_t i = 0; i < c.edits; ++i) {
            // Alternating the pair gives every edit something to replace without changing the
            // length: "abc" becomes "bbc", then "aac", then "bbc" again.
            edits.push_back(core::Json{{"oldText", i % 2 == 0 ? "a" : "b"},
                                       {"newText", i % 2 == 0 ? "b" : "a"}});
        }
        const std::string answer =
            ask("fs/edit_text_file", core::Json{{"path", "storm.md"}, {"edits", edits}});
        if (c.refusal.empty()) {
            EXPECT_EQ(answer, R"({"jsonrpc":"2.0","id":9,"result":{}})") << c.name;
        } else {
            EXPECT_NE(answer.find(c.refusal), std::string::npos) << c.name << ": " << answer;
            // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of text.
            EXPECT_TRUE(temp.read("vault/storm.md") == c.note) << c.name << ": the note changed";
        }
    }
}

// A disconnect while an edit storm runs stops it between two edits, and a
// write that comes after the disconnect is not made.
TEST_F(FsRequests, NothingIsWrittenAfterADisconnect) {
    temp.write("vault/storm.md", "abc");
    core::Json edits = core::Json::array();
    for (int i = 0; i < 500; ++i) edits.push_back(core::Json{{"oldText", "a"}, {"newText", "a"}});
    // The 500 edits before this one replace "a" with itself, so the note can differ from "abc"
    // only if this last edit was applied and written.
    edits.push_back(core::Json{{"oldText", "abc"}, {"newText", "changed"}});
    // There are 501 edits. With the value 501 the callback must be asked a 502nd time, so the
    // request has to check again even after one question per edit.
    for (int asked_before_disconnect : {0, 1, 100, 501}) {
        int asked = 0;
        // Answers false for the given number of questions and true from then on. With 1, the first
        // compares 0 >= 1 and the second 1 >= 1.
        auto cancelled = [&] { return asked++ >= asked_before_disconnect; };
        auto answer =
            handle_fs_request(vault,
                              json_rpc_request(9, "fs/edit_text_file",
                                               core::Json{{"path", "storm.md"}, {"edits", edits}}),
                              kMaxAgentTextBytes, cancelled);
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(json_line(*answer).find("连接已断开"), std::string::npos)
            << asked_before_disconnect;
        EXPECT_EQ(temp.read("vault/storm.md"), "abc") << asked_before_disconnect;
    }
    auto written =
        handle_fs_request(vault,
                          json_rpc_request(9, "fs/write_text_file",
                                           core::Json{{"path", "fresh.md"}, {"content", "x"}}),
                          kMaxAgentTextBytes, [] { return true; });
    ASSERT_TRUE(written.has_value());
    EXPECT_NE(json_line(*written).find("连接已断开"), std::string::npos);
    EXPECT_FALSE(fs::exists(vault / "fresh.md"));
}

// Another process swaps the requested name between a note and a link to an
// outside file as fast as it can: no request reads the outside file, and
// none writes it.
TEST_F(FsRequests, ALinkSwappedInDuringARequestIsNeverFollowed) {
    const std::string secret = "OUTSIDE SECRET";
    temp.write("outside/secret.md", secret);
    const fs::path note = vault / "note.md";
    const fs::path link_next = vault / "link.next";
    const fs::path file_next = vault / "file.next";
    temp.write("vault/note.md", "inside");
    std::atomic<bool> stop{false};
    std::jthread swapper([&] {
        // Errors go into `ec` because an exception leaving the thread would end the whole test
        // program.
        std::error_code ec;
        while (!stop.load()) {
            fs::remove(link_next, ec);
            fs::create_symlink(temp.path() / "outside" / "secret.md", link_next, ec);
            // Renaming replaces the note in one step, so the requests find either the link or the
            // regular file under that name.
            fs::rename(link_next, note, ec);
            // The unnamed stream is closed at the end of this statement, so the text is written
            // out before the rename below.
            std::ofstream(file_next) << "inside";
            fs::rename(file_next, note, ec);
        }
    });
    struct Case {
        const char* method;
        const char* params;
    };
    // The edit looks for a word that occurs in the outside file and not in the note, so following
    // the link would visibly change that file.
    const Case cases[] = {
        {"fs/read_text_file", R"({"path":"note.md"})"},
        {"fs/read_text_file", R"({"path":"note.md","line":1,"limit":1})"},
        {"fs/write_text_file", R"({"path":"note.md","content":"inside"})"},
        {"fs/edit_text_file", R"({"path":"note.md","oldText":"OUTSIDE","newText":"inside"})"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 1500; ++i) {
            const std::string answer = ask(c.method, p(c.params));
            // Success and error answers are both accepted, as the outcome depends on timing; what
            // counts is that the outside text does not appear.
            ASSERT_EQ(answer.find("SECRET"), std::string::npos) << c.method << " " << c.params;
        }
    }
    stop = true;
    // Joined before the final checks, so nothing is swapping files while they run.
    swapper.join();
    EXPECT_EQ(temp.read("outside/secret.md"), secret);
    // symlink_status does not follow links, so this also notices if the outside file itself had
    // been replaced by one.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp.path() / "outside" / "secret.md")));
}

}  // namespace
}  // namespace ombrix::agent::fs_requests_test
