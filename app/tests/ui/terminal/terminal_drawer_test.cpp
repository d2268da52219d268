// The terminal drawer on a live window: commands typed at the prompt and
// run by /bin/sh in the vault, the history, stopping with Ctrl+C and the
// stop button, clear, toggle, resizing, the git branch, output that is not
// UTF-8 or very long, and screenshots in both themes.
//
// Commands are real processes; the tests wait for their output through the
// window's own per-frame feed, advancing its clock a frame at a time.

#include <fmt/format.h>

#include <cstdlib>
#include <functional>

#include "markdown_editor/key_map.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/terminal/terminal_state.hpp"
#include "ui/window_fixture.hpp"

namespace terminal_drawer_test {

using namespace ombrix;
using namespace ombrix::app;
using namespace ombrix::app::testing;

namespace {

// Runs shell commands through the drawer of a live test window and checks what the log, the prompt
// and the session hold afterwards. start() opens the window with the drawer closed, toggle() then
// opens it, and from there typed text lands in the prompt. Output travels from the runner's queue
// through the window's feed into session.lines, and it moves on as the test advances the clock, so
// checks on output wait through frames_until() and the two waits built on it. Log checks read the
// session's lines and work with the drawer hidden; row checks look for terminal-row-N elements,
// which exist for rows in view.
class TerminalTest : public WindowFixture {
public:
    using WindowFixture::tw;
    using WindowFixture::update;
    using WindowFixture::vault_dir;
    using WindowFixture::w;

    void start() {
        AppEnvironment env = environment();
        // A fixed shell keeps the results independent of the login shell of whoever runs the
        // tests.
        env.terminal_shell = "/bin/sh";
        open(std::move(env));
        ASSERT_TRUE(bind_editor_keys(*app));
        ASSERT_TRUE(bind_terminal_keys(*app));
    }

    // Opens (or closes) the drawer as the status bar's button does.
    void toggle() {
        // The click flips the drawer from whichever state it is in, so two calls close and reopen
        // it. The draw afterwards brings the element tree up to date for find(). A failed
        // assertion here returns from this helper, not from the test that called it.
        ASSERT_TRUE(tw->click("status-terminal-btn"));
        tw->draw();
    }

    // The text goes to whatever has the focus, so the drawer must be open with its prompt focused
    // and empty; leftover text would become part of the command. Returning means the command was
    // started, not that it ended: follow it with until_idle() or shows().
    void type_command(const std::string& command) {
        tw->type_text(command);
        ASSERT_TRUE(tw->type_keys("enter"));
        tw->draw();
    }

    // Lets frames pass (each hands the runner's output to the log) until
    // `done` holds; false when it never did. Between frames it waits for the
    // runner's next message rather than for a time.
    bool frames_until(const std::function<bool()>& done) {
        // The bound turns a command that never prints into a failed test instead of a hang: 2000
        // turns of at most 20 ms make about 40 seconds of waiting, plus the drawing.
        for (int frame = 0; frame < 2000; ++frame) {
            // Checked before the frame, so a condition that already holds returns without drawing.
            // Callers that look at elements next call draw() themselves.
            if (done()) return true;
            if (w().terminal->runner) {
                (void)w().terminal->runner->queue().wait_for_message(std::chrono::milliseconds(20));
            }
            // The clock stands still unless moved; one feed period per turn lets the feed pick up
            // what the runner has queued.
            tw->advance_clock(kTerminalFeedPeriod);
            tw->draw();
        }
        // The last frame may be the one that made the condition true, so it is asked once more.
        return done();
    }
    // Until `text` shows in the log: output can still be on its way to the
    // log when the command's end has been seen.
    bool shows(const std::string& text) {
        return frames_until([&] { return log_has(text); });
    }
    // Until the command ended and all its output is in the log (the feed
    // stops only then).
    bool until_idle() {
        // A started command sets running before type_command() returns, so this wait cannot be met
        // by the state from before the command. After a stop, running is false at once while the
        // feed still works, which is why both are asked for.
        return frames_until(
            [&] { return !w().terminal->session.running && w().terminal->feed.is_cancelled(); });
    }

    // A log line is a row of styled segments; joining their text drops the styles, so coloured
    // output compares as plain text. The result is a copy: call again after more frames to see
    // newer lines.
    std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const auto& line : w().terminal->session.lines) {
            std::string text;
            for (const auto& s : line.segments) text += s.text;
            out.push_back(text);
        }
        return out;
    }
    // Matches a whole line, not a part of one. "hello" is therefore not found in the echoed "➜
    // vault $ echo hello; pwd", only in a line of output that is exactly "hello".
    bool log_has(const std::string& text) {
        auto lines = log();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::string prompt_text() { return w().editor_text(w().terminal->terminal_input, *app); }
    // The line the log shows for a command: the folder name "vault" and the text as typed, so
    // "exit" gives "➜ vault $ exit".
    std::string echo(const std::string& command) { return "➜ vault $ " + command; }

    void set_light(bool light) {
        update([light](AppWindow& w, WindowCx&) {
            w.appearance->light_mode = light;
            w.appearance->theme_id = light ? "catppuccin-latte" : "catppuccin-mocha";
        });
    }
    void screenshot(const std::string& name) {
        const char* dir = std::getenv("OMBRIX_SCREENSHOT_DIR");
        // Without the variable the pictures go to the system's temporary folder, so the tests need
        // no setup to run.
        fs::path out = dir ? fs::path(dir) : fs::temp_directory_path();
        fs::create_directories(out);
        ASSERT_TRUE(tw->save_png((out / (name + ".png")).string()));
    }
};

// The fixture is passed in because the table's lambdas have no `this`. A failed ASSERT inside one
// returns from that lambda, so the loop still closes the window and goes on with the next case.
struct Case {
    const char* name;
    std::function<void(TerminalTest&)> run;
};

}  // namespace

TEST_F(TerminalTest, PromptTable) {
    using T = TerminalTest;
    const std::vector<Case> cases = {
        {"Enter runs the typed command in the vault and empties the prompt",
         [](T& t) {
             t.type_command("echo hello; pwd");
             // Asked before any waiting: the prompt empties when Enter is pressed, not when the
             // command ends.
             EXPECT_EQ(t.prompt_text(), "");
             ASSERT_TRUE(t.until_idle());
             EXPECT_TRUE(t.shows(t.echo("echo hello; pwd")));
             EXPECT_TRUE(t.shows("hello"));
             // canonical() resolves links in the path, since a temporary folder reached through a
             // link could otherwise differ from what pwd prints.
             EXPECT_TRUE(t.shows(fs::canonical(t.vault_dir).string()));
         }},
        {"the run button runs the prompt's text too",
         [](T& t) {
             t.tw->type_text("echo clicked");
             ASSERT_TRUE(t.tw->click("terminal-run-btn"));
             ASSERT_TRUE(t.until_idle());
             EXPECT_TRUE(t.shows("clicked"));
         }},
        {"a failing command ends with its exit code",
         [](T& t) {
             // With a code, exit goes to the shell and comes back as an end notice; the bare word
             // "exit" hides the drawer instead, as a later case checks.
             t.type_command("exit 3");
             ASSERT_TRUE(t.until_idle());
             EXPECT_TRUE(t.shows("[进程已结束，退出代码: 3]"));
         }},
        {"Up and Down step through the history and give the draft back",
         [](T& t) {
             t.type_command("echo one");
             ASSERT_TRUE(t.until_idle());
             t.type_command("echo two");
             ASSERT_TRUE(t.until_idle());
             t.tw->type_text("draft");
             // The history is [one, two] with the draft after its end. Up gives two, then one, and
             // a third Up stays on one; Down gives two, then the draft, and a further Down stays
             // on the draft.
             const std::pair<const char*, const char*> steps[] = {
                 {"up", "echo two"},   {"up", "echo one"}, {"up", "echo one"},
                 {"down", "echo two"}, {"down", "draft"},  {"down", "draft"},
             };
             for (auto [key, shown] : steps) {
                 ASSERT_TRUE(t.tw->type_keys(key));
                 EXPECT_EQ(t.prompt_text(), shown) << key;
             }
         }},
        {"keys typed in the prompt stay in the prompt",
         [](T& t) {
             t.update([](AppWindow& w, WindowCx&) {
                 w.doc->is_editing = false;
                 w.tree->selected_tree_row = 0;
             });
             t.tw->type_text("ls");
             // The history of a fresh window is empty, so Up and Down have nothing to bring in and
             // "ls" stays as typed.
             ASSERT_TRUE(t.tw->type_keys("down up left right"));
             EXPECT_EQ(t.prompt_text(), "ls");
             EXPECT_EQ(t.w().tree->selected_tree_row, std::optional<size_t>(0));
         }},
        {"Ctrl+C stops sleep 100 and gives the prompt back at once",
         [](T& t) {
             t.type_command("sleep 100");
             EXPECT_TRUE(t.w().terminal->session.running);
             EXPECT_TRUE(t.tw->find("terminal-hdr-kill-btn"));
             EXPECT_EQ(t.tw->find("terminal-run-state")->text, "🟡 运行中...");
             ASSERT_TRUE(t.tw->type_keys("ctrl-c"));
             t.tw->draw();
             // The session is marked as stopped by the key press itself, before the runner has
             // reported anything; the notice in the log comes later through the feed and has to be
             // awaited.
             EXPECT_FALSE(t.w().terminal->session.running);
             EXPECT_FALSE(t.tw->find("terminal-hdr-kill-btn"));
             EXPECT_EQ(t.tw->find("terminal-run-state")->text, "🟢 就绪");
             ASSERT_TRUE(t.frames_until([&] { return t.log_has("[已终止该命令进程]"); }));
         }},
        {"Ctrl+C with no command running leaves the prompt as it was",
         [](T& t) {
             t.tw->type_text("echo keep");
             ASSERT_TRUE(t.tw->type_keys("ctrl-c"));
             EXPECT_EQ(t.prompt_text(), "echo keep");
             EXPECT_FALSE(t.log_has("[已终止该命令进程]"));
         }},
        {"the stop button ends a command whose background job holds the output",
         [](T& t) {
             // The background sleep inherits the shell's output and keeps it open, so ending the
             // shell alone would not end the output. The second sleep keeps the shell itself
             // running until the click.
             t.type_command("sleep 100 & echo started; sleep 100");
             // Seeing "started" proves that the background job was launched before the stop button
             // is pressed.
             ASSERT_TRUE(t.frames_until([&] { return t.log_has("started"); }));
             ASSERT_TRUE(t.tw->click("terminal-hdr-kill-btn"));
             EXPECT_FALSE(t.w().terminal->session.running);
             // The runner goes idle only once the background job, which
             // held the output open, has ended too; the feed ends itself in
             // the first frame that finds it idle (the runner's thread may
             // go idle between two frames, so that is awaited too).
             ASSERT_TRUE(t.frames_until([&] {
                 return t.log_has("[已终止该命令进程]") && t.w().terminal->runner->idle() &&
                        t.w().terminal->feed.is_cancelled();
             })) << "the runner did not go idle or the feed did not end";
             // A further command in the same window shows that the terminal can be used again
             // after a stop.
             t.type_command("echo again");
             ASSERT_TRUE(t.until_idle());
             EXPECT_TRUE(t.shows("again"));
         }},
        {"output that is not UTF-8 shows replacement characters and keeps coming",
         [](T& t) {
             // The shell sees 'a\377b\n', and printf turns the octal 377 into the byte 0xFF, which
             // cannot occur in UTF-8. That one byte becomes U+FFFD, with a and b kept around it.
             t.type_command("printf 'a\\377b\\n'; echo next");
             ASSERT_TRUE(t.until_idle());
             ASSERT_TRUE(t.frames_until([&] { return t.log_has("next"); }));
             EXPECT_TRUE(t.shows("a\uFFFDb"));
         }},
        {"a line over 64 KiB is cut, not dropped",
         [](T& t) {
             // tr turns 70000 zero bytes into x with no newline among them; the first echo ends
             // that line. The log splits it at 64 KiB: 65536 characters in one line, and the
             // remaining 70000 - 65536 = 4464 in another.
             t.type_command("head -c 70000 /dev/zero | tr '\\0' x; echo; echo after");
             ASSERT_TRUE(t.until_idle());
             ASSERT_TRUE(t.frames_until([&] { return t.log_has("after"); }));
             auto lines = t.log();
             EXPECT_TRUE(t.shows(std::string(64 * 1024, 'x')));
             EXPECT_TRUE(t.shows(std::string(70000 - 64 * 1024, 'x')));
         }},
        {"the clear chip empties the log; the prompt keeps its text",
         [](T& t) {
             t.type_command("echo gone");
             ASSERT_TRUE(t.until_idle());
             t.tw->type_text("kept");
             ASSERT_TRUE(t.tw->click("terminal-chip-clear"));
             // The banner and the command's echo go too, not just the output.
             EXPECT_TRUE(t.log().empty());
             EXPECT_EQ(t.prompt_text(), "kept");
             EXPECT_FALSE(t.tw->find("terminal-row-0"));
         }},
        {"toggling hides and shows the drawer with one banner; Ctrl+J toggles too",
         [](T& t) {
             EXPECT_TRUE(t.tw->find("terminal-drawer"));
             ASSERT_EQ(t.log().size(), 1u);
             EXPECT_EQ(t.log()[0],
                       "Ombrix 内置终端 · 当前工作区: vault (输入 help 查看常用命令，"
                       "输入 clear 清屏)");
             t.toggle();
             EXPECT_FALSE(t.tw->find("terminal-drawer"));
             ASSERT_TRUE(t.tw->type_keys("ctrl-j"));
             t.tw->draw();
             EXPECT_TRUE(t.tw->find("terminal-drawer"));
             // Still the one banner line: reopening keeps the log and adds no second banner.
             EXPECT_EQ(t.log().size(), 1u);
             // Opening focused the prompt.
             t.tw->type_text("pwd");
             EXPECT_EQ(t.prompt_text(), "pwd");
             ASSERT_TRUE(t.tw->click("terminal-close-btn"));
             EXPECT_FALSE(t.tw->find("terminal-drawer"));
             EXPECT_FALSE(t.w().terminal->terminal_open);
         }},
        {"exit hides the drawer and keeps its echo",
         [](T& t) {
             t.type_command("exit");
             EXPECT_FALSE(t.w().terminal->terminal_open);
             EXPECT_FALSE(t.tw->find("terminal-drawer"));
             // log() reads the session rather than the elements, so the echo can be checked while
             // the drawer is hidden.
             EXPECT_TRUE(t.shows(t.echo("exit")));
         }},
        {"dragging the top edge resizes the drawer within 120 to 600 px",
         [](T& t) {
             auto edge = *t.tw->center_of("terminal-resizer");
             // Dragging up makes the drawer taller: it opens at 220, and 220 + 100 = 320.
             t.tw->drag(edge, {edge.x, edge.y - 100});
             t.tw->draw();
             EXPECT_FLOAT_EQ(t.w().terminal->terminal_height, 320);
             EXPECT_FLOAT_EQ(t.tw->find("terminal-drawer")->bounds.size.height, 320);
             // The handle sits on the drawer's edge and moves with its height, so its position is
             // read anew before each drag.
             edge = *t.tw->center_of("terminal-resizer");
             // 320 - 500 would be negative; the height stops at the lower limit of 120.
             t.tw->drag(edge, {edge.x, edge.y + 500});
             EXPECT_FLOAT_EQ(t.w().terminal->terminal_height, 120);
             edge = *t.tw->center_of("terminal-resizer");
             t.tw->drag(edge, {edge.x, 0});
             EXPECT_FLOAT_EQ(t.w().terminal->terminal_height, 600);
             ASSERT_TRUE(t.tw->click("terminal-max-toggle-btn"));
             // The maximised drawer is drawn at 540 although the height last dragged to is 600, so
             // the drawn height need not equal terminal_height.
             EXPECT_FLOAT_EQ(t.tw->find("terminal-drawer")->bounds.size.height, 540);
             EXPECT_EQ(t.tw->find("terminal-max-toggle-btn")->text, "⤓ 还原");
         }},
        {"a terminal tab and the drawer show the same log, each at its own width",
         [](T& t) {
             t.update([](AppWindow& w, WindowCx& cx) {
                 split_pane_with_terminal(w, workspace::SplitDirection::Vertical, cx);
                 run_terminal_command(w, "echo both", cx);
             });
             ASSERT_TRUE(t.until_idle());
             // Wrapping depends on a width that layout provides, so two frames are drawn to let
             // both views settle before needs_frame() is checked.
             t.tw->draw();
             t.tw->draw();
             EXPECT_EQ(t.tw->find_all("terminal-panel-main").size(), 2u);
             EXPECT_TRUE(t.shows("both"));
             const auto& w = *t.w().terminal;
             // Both views build their own rows from the same session lines, each set with a width
             // of its own.
             EXPECT_EQ(w.drawer_log.rows.rows.size(), w.tab_log.rows.rows.size());
             EXPECT_NE(w.drawer_log.rows.width, 0.0f);
             EXPECT_NE(w.tab_log.rows.width, 0.0f);
             // Both settled at their widths: no frame keeps asking for another.
             EXPECT_FALSE(t.tw->window().needs_frame());
         }},
        {"outside a repository there is no branch chip",
         [](T& t) {
             EXPECT_FALSE(t.w().terminal->session.git_branch);
             EXPECT_FALSE(t.tw->find("terminal-branch-chip"));
         }},
        {"in a repository the chip names the branch, read again when a command ends",
         [](T& t) {
             // The HEAD file alone is enough for a branch name. "refs/heads/" is dropped and the
             // rest kept whole, so a slash in the name survives: "feature/login".
             write_text(t.vault_dir / ".git/HEAD", "ref: refs/heads/feature/login\n");
             // The drawer was opened before HEAD existed; closing and reopening it makes the
             // branch be read again.
             t.toggle();
             t.toggle();
             ASSERT_TRUE(t.tw->find("terminal-branch-chip"));
             EXPECT_EQ(t.tw->find("terminal-branch-chip")->text, "🌿 feature/login");
             // The shell runs in the vault, so the relative path is the same HEAD file. The drawer
             // stays open here: the end of the command is what brings the new name in.
             t.type_command("echo 'ref: refs/heads/main' > .git/HEAD");
             ASSERT_TRUE(t.until_idle());
             t.tw->draw();
             EXPECT_EQ(t.tw->find("terminal-branch-chip")->text, "🌿 main");
         }},
    };
    // Each case gets a fresh window with the drawer open and the prompt
    // focused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        toggle();
        c.run(*this);
        close();
        // The vault is shared by the cases, and the one that expects no branch chip needs it
        // without a repository.
        fs::remove_all(vault_dir / ".git");
    }
}

TEST_F(TerminalTest, TheLogBuildsOnlyTheRowsInViewAndWrapsLongLines) {
    start();
    toggle();
    update([](AppWindow& w, WindowCx&) {
        auto& s = w.terminal->session;
        for (int i = 0; i < 1500; ++i) {
            // Lines are put straight into the session, with no process and no trimming, so the log
            // can go past kMaxLogLines here.
            s.lines.push_back({{{fmt::format("line {}", i), std::nullopt, false}},
                               terminal::TerminalLineKind::Stdout});
        }
        // A thousand letters without a space: wrapping has to break inside the word.
        s.lines.push_back(
            {{{std::string(1000, 'w'), 0xf38ba8, true}}, terminal::TerminalLineKind::Stdout});
        // The drawer keeps wrapped rows of its own, so a direct change to the lines goes together
        // with a new revision.
        ++s.revision;
    });
    tw->draw();
    EXPECT_TRUE(tw->find("terminal-row-0"));
    EXPECT_FALSE(tw->find("terminal-row-1400"));
    size_t built = 0;
    for (size_t i = 0; i < w().terminal->drawer_log.rows.rows.size(); ++i) {
        if (tw->find(fmt::format("terminal-row-{}", i))) ++built;
    }
    EXPECT_LT(built, 20u);

    // Scrolled to the end: the long line takes several rows, none wider
    // than the log.
    w().terminal->drawer_log.scroll.scroll_to_bottom();
    tw->window().refresh();
    tw->draw();
    const size_t rows = w().terminal->drawer_log.rows.rows.size();
    // The banner, 1500 numbered lines and the long one make 1502 lines; more rows than that means
    // the long line was wrapped.
    EXPECT_GT(rows, 1502u);
    auto list = tw->find("terminal-scroll-area");
    ASSERT_TRUE(list);
    auto last = tw->find(fmt::format("terminal-row-{}", rows - 1));
    ASSERT_TRUE(last);
    // Half a pixel of tolerance allows for rounding in the layout.
    EXPECT_LE(last->bounds.size.width, list->bounds.size.width + 0.5f);
    // Nothing but w in the last row shows that it is the tail of the long line.
    EXPECT_TRUE(last->text.find_first_not_of('w') == std::string::npos) << last->text;
}

// Twenty megabytes through the window's feed: the log keeps its last 1,500
// lines, follows them to the end and builds only the rows in view.
TEST_F(TerminalTest, AFloodLeavesTheLogAtItsCapBuildingOnlyTheRowsInView) {
    start();
    toggle();
    // Each "y" and its newline take two bytes, so this is ten million lines, far past the cap.
    type_command("yes | head -c 20000000");
    ASSERT_TRUE(until_idle());
    tw->draw();
    const auto lines = log();
    ASSERT_EQ(lines.size(), terminal::kMaxLogLines);
    // As many "y" lines as the log can hold: the banner and the command's echo have been pushed
    // out.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "y"), 1500);
    const size_t rows = w().terminal->drawer_log.rows.rows.size();
    ASSERT_EQ(rows, terminal::kMaxLogLines);
    // The test never scrolls, so a last row in view means the log followed the output by itself.
    EXPECT_TRUE(tw->find(fmt::format("terminal-row-{}", rows - 1)));
    size_t built = 0;
    for (size_t i = 0; i < rows; ++i) {
        if (tw->find(fmt::format("terminal-row-{}", i))) ++built;
    }
    EXPECT_GT(built, 0u);
    EXPECT_LT(built, 20u);
}

// The log follows new output while it is shown at its end, down to the
// command's end notice; scrolled up to read, it stays where the reader is.
TEST_F(TerminalTest, TheLogFollowsOutputWhileShownAtItsEnd) {
    start();
    toggle();
    const auto last_row_shown = [&] {
        const size_t rows = w().terminal->drawer_log.rows.rows.size();
        // The check for zero comes first because rows - 1 on an unsigned zero would wrap round to
        // a huge number.
        return rows > 0 && tw->find(fmt::format("terminal-row-{}", rows - 1)).has_value();
    };
    // The shell prints 1 to 120, then waits until a file named go appears in the vault, so the
    // test decides when the second half comes.
    type_command("seq 1 120; while [ ! -f go ]; do sleep 0.01; done; seq 121 240");
    ASSERT_TRUE(shows("120"));
    tw->draw();
    EXPECT_TRUE(last_row_shown());
    // The first 120 lines are taller than the drawer, so following the end has moved row 0 out of
    // view.
    EXPECT_FALSE(tw->find("terminal-row-0"));

    // Scrolled up: the rest of the output and the notice leave it there.
    ui::ScrollHandle& scroll = w().terminal->drawer_log.scroll;
    scroll.set_offset({0, 0});
    tw->window().refresh();
    tw->draw();
    write_text(vault_dir / "go", "");
    ASSERT_TRUE(until_idle());
    ASSERT_TRUE(shows("240"));
    tw->draw();
    EXPECT_TRUE(tw->find("terminal-row-0"));
    EXPECT_FALSE(last_row_shown());

    // Back at the end, the next command's output and notice are followed.
    scroll.scroll_to_bottom();
    tw->window().refresh();
    tw->draw();
    type_command("seq 1 150; exit 3");
    ASSERT_TRUE(until_idle());
    ASSERT_TRUE(shows("150"));
    tw->draw();
    EXPECT_TRUE(last_row_shown());
    const auto lines = log();
    ASSERT_FALSE(lines.empty());
    // The notice is the very last line, after the output it belongs to; the non-zero exit code is
    // what makes it appear here.
    EXPECT_EQ(lines.back(), "[进程已结束，退出代码: 3]");
}

TEST_F(TerminalTest, Screenshots) {
    // A small repository to list and log.
    write_text(vault_dir / "Projects/plan.md", "# Plan\n");
    // Two commits on a branch named explicitly, with the author given on the command line, so the
    // result does not depend on the git settings of the machine.
    const std::string git = fmt::format(
        "cd '{}' && git init -q -b main && git add -A && "
        "git -c user.name=T -c user.email=t@example.com commit -qm 'First notes' && "
        "echo more >> Alpha.md && "
        "git -c user.name=T -c user.email=t@example.com commit -qam 'Expand Alpha'",
        vault_dir.string());
    // The repository has to exist before the drawer opens, since opening it reads the branch. The
    // && chain returns zero only when all its steps worked.
    ASSERT_EQ(std::system(git.c_str()), 0);
    start();
    // A larger window over the same app and entity takes the place of the one start() made.
    tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{1280, 820});
    toggle();
    update([](AppWindow& w, WindowCx&) { w.terminal->terminal_height = 360; });
    screenshot("terminal-banner-dark");
    ASSERT_TRUE(tw->find("terminal-branch-chip"));
    EXPECT_EQ(tw->find("terminal-branch-chip")->text, "🌿 main");
    set_light(true);
    screenshot("terminal-banner-light");
    set_light(false);

    type_command("ls --color=always");
    ASSERT_TRUE(until_idle());
    type_command("git log --oneline --color=always");
    ASSERT_TRUE(until_idle());
    // The banner, two echoed commands, at least two names from ls and two commits make seven
    // lines.
    ASSERT_TRUE(frames_until([&] { return log().size() >= 7; }));
    tw->draw();
    screenshot("terminal-log-dark");
    set_light(true);
    screenshot("terminal-log-light");

    type_command("sleep 100");
    tw->draw();
    ASSERT_TRUE(tw->find("terminal-hdr-kill-btn"));
    screenshot("terminal-running-light");
    set_light(false);
    screenshot("terminal-running-dark");
    // Stops the sleep so that it does not go on running after the pictures are taken.
    ASSERT_TRUE(tw->type_keys("ctrl-c"));
    ASSERT_TRUE(frames_until([&] { return log_has("[已终止该命令进程]"); }));
}
}  // namespace terminal_drawer_test
