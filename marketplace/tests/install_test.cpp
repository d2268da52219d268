/*
 * Checks installing and uninstalling catalogue entries in a vault's plugin folder, where agents
 * become items of agent_servers.json and scripts, modules and packs become files. Most tests build
 * or extend a catalogue, install by id, then compare the returned error and the bytes on disk.
 * Failures get as much attention as successes: links, bad names, wrong digests and interrupted
 * writes must leave earlier files as they were. Fixtures supply a fresh vault and, for downloads,
 * a local HTTPS server that counts requests. The last tests cover the approval store that the GTD
 * module depends on.
 */
#include "ombrix/marketplace/install.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cctype>
#include <fstream>
#include <set>

#include "ombrix/core/crypto_primitives.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/approvals.hpp"
#include "ombrix/net/testing/https_server.hpp"
#include "ombrix/plugins/builtin_components.hpp"
#include "ombrix/plugins/quickjs_engine.hpp"
#include "ombrix/testing/temp_folder.hpp"

namespace ombrix::marketplace::install_test {
namespace {

namespace fs = std::filesystem;
using ombrix::testing::TempFolder;

// A missing file reads as an empty string, so a test that expects empty content needs another
// check that the file exists.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets neither address nor digest. Used as it is, the entry installs as a generated stub script;
// the download tests fill in both fields afterwards.
RegistryPluginEntry plugin(std::string id, std::string name, std::string file) {
    return {.id = std::move(id),
            .name = std::move(name),
            .kind = "QuickJS 插件",
            .description = "d",
            .command_or_script = std::move(file)};
}

// GoogleTest builds a new fixture object for each test, so each has its own folder and its own
// copy of the catalogue, which it may extend freely.
class InstallTest : public ::testing::Test {
protected:
    // Only names the folder. Nothing creates it, so the first install in a test has to. The extra
    // "vault" level leaves room beside the vault for files that belong outside it.
    fs::path plugins() const { return tmp.path() / "vault/.plugins"; }
    std::string agents_file() const { return file_text(plugins() / "agent_servers.json"); }
    TempFolder tmp;
    std::vector<RegistryPluginEntry> catalogue = builtin_registry_catalog();
};

TEST_F(InstallTest, AgentNameLosesAcpAndReinstallReplaces) {
    ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), "claude", catalogue));
    // The second install must replace the first one's item, not add another: the expected text
    // below lists claude once. It also fixes the indentation and the missing final newline.
    ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), "claude", catalogue));
    EXPECT_EQ(
        agents_file(),
        "{\n  \"agentServers\": [\n    {\n      \"id\": \"claude\",\n      \"name\": \"Claude "
        "Code\",\n      \"command\": \"claude-code-acp\",\n      \"description\": \"通过 "
        "claude-code-acp 接入 Claude Code 编码助手\"\n    }\n  ]\n}");
    EXPECT_TRUE(is_registry_entry_installed_with_catalog(plugins(), "claude", catalogue));
    // The agent file exists by now, so its presence alone does not make an entry count as
    // installed; the id has to be listed.
    EXPECT_FALSE(is_registry_entry_installed_with_catalog(plugins(), "gemini", catalogue));
}

TEST(InstallConfinement, FilesLinkedOutOfTheVaultAreNeverWritten) {
    struct Case {
        const char* name;
        const char* link;    // below the vault, leading to the outside folder
        const char* target;  // relative to the link's folder
        const char* id;
    };
    // Targets are relative to the folder that holds the link: from vault/.plugins the outside
    // folder is two levels up, from vault just one.
    const Case cases[] = {
        {"built-in script", ".plugins/hello_quickjs.js", "../../outside/secret.txt", "qjs-hello"},
        {"stub", ".plugins/stub.js", "../../outside/secret.txt", "stub"},
        {"agent list", ".plugins/agent_servers.json", "../../outside/secret.txt", "claude"},
        {"GTD module", ".plugins/gtd_workflow.wasm", "../../outside/secret.txt",
         "wasm-gtd-workflow"},
        {"plugin folder", ".plugins", "../outside", "qjs-hello"},
        {"plugin folder, new file", ".plugins", "../outside", "stub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        tmp.write("outside/secret.txt", "keep");
        fs::create_directories(tmp.path() / "vault/.plugins");
        // Makes room for the link. In the two plugin folder rows this deletes the empty .plugins
        // just created; in the others there is nothing to remove, which is not an error.
        fs::remove(tmp.path() / "vault" / c.link);
        fs::create_symlink(c.target, tmp.path() / "vault" / c.link);
        auto catalogue = builtin_registry_catalog();
        catalogue.push_back(plugin("stub", "Stub", "stub.js"));
        InstallOptions options;
        // The GTD module is written only after its approval is saved. Without a store that row
        // would fail for want of an approval and never reach the link.
        options.approvals = approval_store(tmp.path() / "state", tmp.path() / "vault");
        auto installed = install_registry_entry_with_catalog(tmp.path() / "vault/.plugins", c.id,
                                                             catalogue, options);
        ASSERT_FALSE(installed);
        // Any failure would satisfy the check above; the text makes sure that the link was the
        // reason.
        EXPECT_NE(installed.error().message().find("symbolic link"), std::string::npos)
            << installed.error().message();
        EXPECT_EQ(file_text(tmp.path() / "outside/secret.txt"), "keep");
        // secret.txt must be the only item outside. This catches a new file written through a
        // linked plugin folder, such as stub.js in the last row, which the content check would
        // miss.
        EXPECT_EQ(
            std::distance(fs::directory_iterator(tmp.path() / "outside"), fs::directory_iterator()),
            1);
    }
}

// A store file that is a link to a note inside the vault is not written
// through: the install fails and the note keeps its text.
TEST(InstallConfinement, StoreFilesLinkedToANoteAreNeverWritten) {
    struct Case {
        const char* name;
        const char* link;  // below the vault, leading to Note.md
        const char* id;
    };
    const Case cases[] = {
        {"built-in script", ".plugins/hello_quickjs.js", "qjs-hello"},
        {"stub", ".plugins/stub.js", "stub"},
        {"agent list", ".plugins/agent_servers.json", "claude"},
        {"GTD module", ".plugins/gtd_workflow.wasm", "wasm-gtd-workflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        tmp.write("vault/Note.md", "my note");
        fs::create_directories(tmp.path() / "vault/.plugins");
        fs::remove(tmp.path() / "vault" / c.link);
        // From .plugins this leads to vault/Note.md. The target lies inside the vault, so a check
        // on whether the link leaves the vault would let it pass; being a link has to be enough.
        fs::create_symlink("../Note.md", tmp.path() / "vault" / c.link);
        auto catalogue = builtin_registry_catalog();
        catalogue.push_back(plugin("stub", "Stub", "stub.js"));
        InstallOptions options;
        options.approvals = approval_store(tmp.path() / "state", tmp.path() / "vault");
        auto installed = install_registry_entry_with_catalog(tmp.path() / "vault/.plugins", c.id,
                                                             catalogue, options);
        EXPECT_FALSE(installed);
        EXPECT_EQ(file_text(tmp.path() / "vault/Note.md"), "my note");
        // An install that swapped the link for a regular file would spare the note but still fail
        // here.
        EXPECT_TRUE(fs::is_symlink(tmp.path() / "vault" / c.link));
    }
}

TEST(InstallDownloads, LocalFilesOnlyFromALocalFeedAndTheirDigestsStaySecret) {
    TempFolder tmp;
    const fs::path secret = tmp.write("outside/secret.txt", "root:x:0:0");
    const std::string digest = core::sha256_hex("root:x:0:0");
    // Has the 64 hex digits of a SHA-256 digest, so it is a well-formed value that simply belongs
    // to other content.
    const std::string wrong(64, 'c');
    struct Case {
        const char* name;
        std::string url;
        std::string sha;
        bool local_feed;
        bool installed;
    };
    // In the first two rows the digest is right and the install still fails: where the feed came
    // from decides, not whether the digest matches.
    const Case cases[] = {
        {"path, right digest", secret.string(), digest, false, false},
        {"file address, right digest", "file://" + secret.string(), digest, false, false},
        {"path, wrong digest", secret.string(), wrong, false, false},
        {"local feed, wrong digest", secret.string(), wrong, true, false},
        {"local feed, right digest", "file://" + secret.string(), digest, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second temporary folder, so that the file named by the address lies outside the vault
        // being installed into.
        TempFolder vault;
        auto entry = plugin("dl", "Downloaded", "dl.js");
        entry.download_url = c.url;
        entry.sha256 = c.sha;
        InstallOptions options;
        // This folder does not exist, so no local package can step in when the download is
        // refused.
        options.local_packages_dir = vault.path() / "no-packages";
        options.local_download_urls = c.local_feed;
        auto installed =
            install_registry_entry_with_catalog(vault.path() / ".plugins", "dl", {entry}, options);
        EXPECT_EQ(installed.has_value(), c.installed);
        EXPECT_EQ(fs::exists(vault.path() / ".plugins/dl.js"), c.installed);
        if (!installed) {
            // The true digest would tell the feed's author something about a local file, so the
            // message must not contain it, not even for a local feed. Network downloads differ:
            // MismatchOrNoDigestKeepsOldFile expects both digests in the message.
            EXPECT_EQ(installed.error().message().find(digest), std::string::npos)
                << installed.error().message();
            if (!c.local_feed) {
                // The text is the same for a right and a wrong digest, so the refusal does not
                // reveal which of the two it was.
                EXPECT_EQ(installed.error().message(),
                          "下载插件失败: 仅支持 http:// 或 https:// 协议");
            }
        }
    }
}

TEST_F(InstallTest, AgentFileFormsTable) {
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> ids_after;
    };
    // Both the bare array and the object form are read. An install starts a new list when the file
    // is broken, whereas an uninstall leaves such a file alone.
    const Case cases[] = {
        {"bare form kept and rewritten",
         R"([{"id":"mine","name":"M","command":"m"}])",
         {"mine", "codex"}},
        {"object form",
         R"({"agentServers":[{"id":"codex","name":"old","command":"c"}],"x":1})",
         {"codex"}},
        {"broken JSON", "{broken", {"codex"}},
    };
    for (const auto& c : cases) {
        TempFolder local;
        fs::path dir = local.path() / ".plugins";
        local.write(".plugins/agent_servers.json", c.before);
        ASSERT_TRUE(install_registry_entry_with_catalog(dir, "codex", catalogue)) << c.name;
        auto doc = core::parse_json_strict(file_text(dir / "agent_servers.json"));
        ASSERT_TRUE(doc) << c.name;
        std::vector<std::string> ids;
        for (const auto& p : (*doc)["agentServers"]) ids.push_back(p["id"].get<std::string>());
        EXPECT_EQ(ids, c.ids_after) << c.name;
        // The result is an object with agentServers as its only member, whatever came before; the
        // "x" of the second row is dropped.
        EXPECT_EQ(doc->size(), 1u) << c.name;
    }
}

TEST_F(InstallTest, AgentUninstallRemovesEveryCopyAndCreatesNoFile) {
    // Uninstalling an agent when there is no list counts as success, and it must not write an
    // empty list on the way.
    ASSERT_TRUE(uninstall_registry_entry_with_catalog(plugins(), "codex", catalogue));
    EXPECT_FALSE(fs::exists(plugins() / "agent_servers.json"));
    // The bare form with codex listed twice: both copies have to go, leaving only "x".
    tmp.write(
        "vault/.plugins/agent_servers.json",
        R"([{"id":"codex","name":"a","command":"c"},{"id":"x","name":"b","command":"c"},{"id":"codex","name":"c","command":"c"}])");
    ASSERT_TRUE(uninstall_registry_entry_with_catalog(plugins(), "codex", catalogue));
    auto doc = core::parse_json_strict(agents_file());
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["agentServers"].size(), 1u);
    EXPECT_FALSE(is_registry_entry_installed_with_catalog(plugins(), "codex", catalogue));
}

// A file that lists no agent, or that cannot be read as a list, is left
// byte for byte as it was: uninstalling never replaces a user's broken file.
TEST_F(InstallTest, AgentUninstallRewritesOnlyAFileThatListedTheAgent) {
    struct Case {
        const char* name;
        std::string before;
        bool rewritten;
    };
    // The bad preset has no command, so the list as a whole cannot be read and stays as it is,
    // although it names codex. The blanks in the third row would disappear if that file were
    // rewritten.
    const Case cases[] = {
        {"broken JSON", "{broken", false},
        {"one bad preset", R"([{"id":"codex","name":"a"}])", false},
        {"other agents only", R"([ {"id":"x","name":"b","command":"c"} ])", false},
        {"lists the agent", R"([{"id":"codex","name":"a","command":"c"}])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder local;
        const fs::path dir = local.path() / ".plugins";
        local.write(".plugins/agent_servers.json", c.before);
        ASSERT_TRUE(uninstall_registry_entry_with_catalog(dir, "codex", catalogue));
        const std::string after = file_text(dir / "agent_servers.json");
        if (c.rewritten) {
            // Removing the only agent keeps the file, now in object form with an empty list, even
            // though it was a bare array before.
            EXPECT_EQ(after, "{\n  \"agentServers\": []\n}");
        } else {
            EXPECT_EQ(after, c.before);
        }
        // True for the unchanged files as well: a list that cannot be read counts as not holding
        // the agent, even where the id stands in its text.
        EXPECT_FALSE(is_registry_entry_installed_with_catalog(dir, "codex", catalogue));
    }
}

// Makes every file write in this process fail past `bytes` (EFBIG instead of
// the signal) until it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Has to come before the limit is set: the default action of SIGXFSZ ends the process at
        // the first write past it.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. A process without privileges cannot raise its hard limit
        // again, so the destructor could not undo a change to that.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Lifts the limit first and restores the handler second, so the default signal action is never
    // in force while files are still limited.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Both settings belong to the whole process; a copy would restore them a second time, possibly
    // over a newer limit.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// directory_iterator gives names in no fixed order; a set makes two listings comparable.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(dir)) names.insert(item.path().filename());
    return names;
}

// A write that fails half way leaves neither a partial plugin file, which
// would count as installed, nor a stray temporary file; a file installed
// before keeps its content.
TEST_F(InstallTest, FailedWriteLeavesNoPartialFile) {
    catalogue.push_back(plugin("stub", "A stub with a name long enough to overflow", "stub.js"));
    struct Case {
        const char* id;
        const char* file;
        const char* message_start;
    };
    // Each row goes through a different kind of write, recognisable by the start of its own
    // message.
    const Case cases[] = {
        {"qjs-hello", "hello_quickjs.js", "写入 QuickJS 插件失败: "},
        {"stub", "stub.js", "写入插件失败: "},
        {"plugin-theme-pack", "themes_pack.json", "写入主题包失败: "},
    };
    InstallOptions options;
    // Blanks before an empty array: still valid JSON, but 4098 bytes long. Without this function
    // the theme pack is written empty, and an empty write cannot run into a size limit.
    options.theme_pack_json = [] { return std::string(4096, ' ') + "[]"; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* entry = find_registry_entry(catalogue, c.id);
        ASSERT_TRUE(entry);
        // Guards the table against a changed catalogue: with another file name, the checks on
        // c.file below would look at the wrong path.
        ASSERT_EQ(entry->command_or_script, c.file);
        TempFolder local;
        const fs::path dir = local.path() / ".plugins";
        // Creates the plugin folder too, which names_in needs, and gives the listing something
        // that must survive.
        local.write(".plugins/keep.txt", "k");
        const auto before = names_in(dir);
        {
            // The limit affects the whole process, so it is confined to this block. An ASSERT that
            // returns early lifts it as well, through the destructor.
            FileSizeLimit limit(8);
            auto done = install_registry_entry_with_catalog(dir, c.id, catalogue, options);
            ASSERT_FALSE(done);
            EXPECT_TRUE(done.error().message().starts_with(c.message_start))
                << done.error().message();
        }
        EXPECT_EQ(names_in(dir), before);
        EXPECT_FALSE(is_registry_entry_installed_with_catalog(dir, c.id, catalogue));

        // Second round with an earlier version in place: "old" must survive the failed
        // replacement.
        local.write(std::string(".plugins/") + c.file, "old");
        {
            FileSizeLimit limit(8);
            EXPECT_FALSE(install_registry_entry_with_catalog(dir, c.id, catalogue, options));
        }
        EXPECT_EQ(file_text(dir / c.file), "old");
        // keep.txt and the plugin file make two names; a third would be a leftover temporary file.
        EXPECT_EQ(names_in(dir).size(), before.size() + 1);
    }
}

TEST_F(InstallTest, UnknownIdAndUnplainNames) {
    auto unknown = install_registry_entry_with_catalog(plugins(), "nope", catalogue);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "未找到 Registry 条目: nope");
    // A parent step, a subfolder, an absolute path, both dot names and an empty name: none is a
    // plain file name, so none may be joined to the plugin folder.
    for (const char* name : {"../evil.js", "a/b.js", "/tmp/x.js", "..", ".", ""}) {
        catalogue.push_back(plugin("bad", "Bad", name));
        tmp.write("vault/a/b.js", "keep");
        auto done = install_registry_entry_with_catalog(plugins(), "bad", catalogue);
        ASSERT_FALSE(done) << name;
        EXPECT_TRUE(done.error().message().starts_with("写入插件失败: ")) << name;
        EXPECT_FALSE(is_registry_entry_installed_with_catalog(plugins(), "bad", catalogue)) << name;
        // Uninstalling a file that is merely missing succeeds, so a refusal here shows that the
        // name itself is rejected before anything is deleted.
        auto removed = uninstall_registry_entry_with_catalog(plugins(), "bad", catalogue);
        ASSERT_FALSE(removed) << name;
        EXPECT_TRUE(removed.error().message().starts_with("删除插件失败: ")) << name;
        // The next round uses the id "bad" again; a leftover entry would leave two with the same
        // id in the catalogue.
        catalogue.pop_back();
    }
    EXPECT_FALSE(fs::exists(tmp.path() / "vault/evil.js"));
    EXPECT_EQ(file_text(tmp.path() / "vault/a/b.js"), "keep");
}

TEST_F(InstallTest, BuiltinPluginsWriteShippedContent) {
    for (const char* id : {"qjs-hello", "plugin-latex-math", "plugin-syntax-pack",
                           "plugin-theme-pack", "plugin-export-pro"}) {
        ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), id, catalogue)) << id;
        EXPECT_TRUE(is_registry_entry_installed_with_catalog(plugins(), id, catalogue)) << id;
    }
    EXPECT_EQ(file_text(plugins() / "latex_math.wasm"),
              std::string(*plugins::builtin_component("latex_math.wasm")));
    EXPECT_TRUE(core::parse_json_strict(file_text(plugins() / "syntax_pack.json")));
    // No theme_pack_json was given, so the pack is written empty. The loop above has already shown
    // that it exists and counts as installed.
    EXPECT_EQ(file_text(plugins() / "themes_pack.json"), "");
    ASSERT_TRUE(uninstall_registry_entry_with_catalog(plugins(), "qjs-hello", catalogue));
    EXPECT_FALSE(fs::exists(plugins() / "hello_quickjs.js"));
    // Repeating the uninstall is no error when the file has already gone.
    EXPECT_TRUE(uninstall_registry_entry_with_catalog(plugins(), "qjs-hello", catalogue));
}

// Runs an installed script and returns its notices.
std::vector<std::string> run_notices(const fs::path& folder, const std::string& file) {
    plugins::QuickJsPluginEngine engine(
        {.plugin_folder = folder, .vault_root = folder.parent_path()});
    plugins::PluginManifest manifest{.id = "t",
                                     .name = "t",
                                     .entry_script = file,
                                     .runtime = plugins::PluginRuntimeKind::QuickJs,
                                     .capabilities = {plugins::PluginCapability::CanvasWrite}};
    auto run = engine.execute(manifest, "", {});
    std::vector<std::string> out;
    if (!run) {
        out.push_back("ERROR " + run.error());
        return out;
    }
    for (const auto& action : *run) {
        if (const auto* notify = std::get_if<plugins::Notify>(&action)) out.push_back(notify->text);
    }
    return out;
}

TEST_F(InstallTest, StubScriptsShowAnyNameAndRun) {
    // Quotes, backslashes and line ends would break a name pasted raw into a string literal.
    // U+2028 and U+2029 are line ends in JavaScript too, so they could also cut short the comment
    // that opens the stub.
    const std::string names[] = {"Plain",           "Say \"hi\"",      "line\nbreak",
                                 "sep\u2028arator", "para\u2029graph", "back\\slash */ </script>"};
    for (size_t i = 0; i < std::size(names); ++i) {
        // Earlier entries stay in the catalogue, so every name needs its own id and file.
        std::string file = "stub" + std::to_string(i) + ".js";
        catalogue.push_back(plugin("stub" + std::to_string(i), names[i], file));
        ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), catalogue.back().id, catalogue));
        EXPECT_TRUE(file_text(plugins() / file).starts_with("// Ombrix 扩展插件: ")) << names[i];
        // Running the script is the stronger check: the notice must show the name exactly, so the
        // escaping has to come undone in the engine.
        EXPECT_EQ(run_notices(plugins(), file),
                  std::vector<std::string>{"⚡ 插件「" + names[i] + "」已触发"})
            << names[i];
    }
}

// Adds a server that serves one package at /pkg.js. InstallTest defines no SetUp, so there is none
// to call from here.
class DownloadTest : public InstallTest {
protected:
    void SetUp() override {
        auto started = net::testing::HttpsServer::start();
        if (!started) GTEST_SKIP() << started.error().full_message();
        server = std::move(*started);
        options.fetch.env = server->curl_env();
        // Not created here, so there is no local fallback until a test writes a package into it.
        options.local_packages_dir = tmp.path() / "share/ombrix/plugins";
        options.now = [] { return std::string("1700000000"); };
        server->set_route("/pkg.js", {.body = std::string(kPackage)});
    }
    // Call it only after SetUp, since the address comes from the running server. A sha of nullopt
    // makes an entry without a digest.
    RegistryPluginEntry downloadable(std::optional<std::string> sha) {
        auto e = plugin("dl", "Downloaded", "dl.js");
        e.download_url = server->url("/pkg.js");
        e.sha256 = std::move(sha);
        return e;
    }
    static constexpr std::string_view kPackage = "function run() { host_notify(\"pkg\"); }\n";
    std::unique_ptr<net::testing::HttpsServer> server;
    InstallOptions options;
};

TEST_F(DownloadTest, MatchingDigestInstalls) {
    std::string upper = core::sha256_hex(kPackage);
    // Digests must match regardless of case. The cast to unsigned char is needed because toupper
    // is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    catalogue.push_back(downloadable(upper));
    ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), "dl", catalogue, options));
    EXPECT_EQ(file_text(plugins() / "dl.js"), kPackage);
}

TEST_F(DownloadTest, MismatchOrNoDigestKeepsOldFile) {
    tmp.write("vault/.plugins/dl.js", "old");
    catalogue.push_back(downloadable(std::string(64, 'a')));
    auto mismatch = install_registry_entry_with_catalog(plugins(), "dl", catalogue, options);
    ASSERT_FALSE(mismatch);
    // The message names both the expected and the actual digest, so a mismatch can be traced.
    EXPECT_NE(mismatch.error().message().find(std::string(64, 'a')), std::string::npos);
    EXPECT_NE(mismatch.error().message().find(core::sha256_hex(kPackage)), std::string::npos);
    EXPECT_EQ(server->request_count("/pkg.js"), 1u);

    catalogue.back() = downloadable(std::nullopt);
    auto none = install_registry_entry_with_catalog(plugins(), "dl", catalogue, options);
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().message().starts_with("下载插件失败: "));
    EXPECT_EQ(server->request_count("/pkg.js"), 1u);  // no digest, no fetch
    EXPECT_EQ(file_text(plugins() / "dl.js"), "old");
    // dl.js is the only item left, so neither attempt leaves a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(plugins()), fs::directory_iterator()), 1);
}

TEST_F(DownloadTest, LocalPackageFallbackIsCheckedToo) {
    auto entry = downloadable(core::sha256_hex(kPackage));
    // The address fails while the digest stays right, so the local package gets its turn and has
    // to pass the same check.
    entry.download_url = server->url("/missing");
    catalogue.push_back(entry);
    auto no_local = install_registry_entry_with_catalog(plugins(), "dl", catalogue, options);
    ASSERT_FALSE(no_local);
    // With no local package to fall back on, the error reported is the one from the download.
    EXPECT_TRUE(no_local.error().message().starts_with("下载插件失败: HTTP 请求失败: "));

    // Same file name but other content: the digest check rejects it and nothing is written.
    tmp.write("share/ombrix/plugins/dl.js", "tampered");
    auto bad_local = install_registry_entry_with_catalog(plugins(), "dl", catalogue, options);
    ASSERT_FALSE(bad_local);
    EXPECT_FALSE(fs::exists(plugins() / "dl.js"));

    tmp.write("share/ombrix/plugins/dl.js", kPackage);
    ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), "dl", catalogue, options));
    EXPECT_EQ(file_text(plugins() / "dl.js"), kPackage);
}

TEST_F(DownloadTest, BuiltinScriptFetchesNothing) {
    for (auto& e : catalogue) {
        // The address works, so the zero count below means that it was ignored, not that there was
        // nothing to fetch.
        if (e.id == "qjs-hello") e.download_url = server->url("/pkg.js");
    }
    ASSERT_TRUE(install_registry_entry_with_catalog(plugins(), "qjs-hello", catalogue, options));
    EXPECT_EQ(server->request_count("/pkg.js"), 0u);
    EXPECT_EQ(run_notices(plugins(), "hello_quickjs.js"),
              std::vector<std::string>{"⚡ QuickJS 插件已生成节点：QuickJS 示例节点"});
}

TEST_F(DownloadTest, GtdFallsBackToBuiltinAndRecordsConsent) {
    const std::string builtin(*plugins::builtin_component("gtd_workflow.wasm"));
    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> sha;
        bool fetched;
        std::string expected;
    };
    // A digest must be present for a fetch to be tried at all. The first row therefore has a
    // well-formed one, of "x", and reaches the failing address. In every row but the last the
    // built-in module is installed instead.
    const Case cases[] = {
        {"unreachable", server->url("/missing"), core::sha256_hex("x"), true, builtin},
        {"no digest: not fetched", server->url("/pkg.js"), std::nullopt, false, builtin},
        {"mismatch", server->url("/pkg.js"), std::string(64, 'b'), true, builtin},
        {"verified", server->url("/pkg.js"), core::sha256_hex(kPackage), true,
         std::string(kPackage)},
    };
    for (const auto& c : cases) {
        TempFolder local;
        fs::path dir = local.path() / ".plugins";
        auto list = builtin_registry_catalog();
        // Entry 14 has to be wasm-gtd-workflow, the id installed below. Reordering the built-in
        // catalogue means changing this index.
        list[14].download_url = c.url;
        list[14].sha256 = c.sha;
        // The server lives through all rows and its counters keep growing, so each row looks at
        // the difference.
        size_t before = server->request_count("/pkg.js") + server->request_count("/missing");
        options.approvals = approval_store(local.path() / "state", local.path());
        ASSERT_TRUE(install_registry_entry_with_catalog(dir, "wasm-gtd-workflow", list, options))
            << c.name;
        size_t after = server->request_count("/pkg.js") + server->request_count("/missing");
        EXPECT_EQ(after - before, c.fetched ? 1u : 0u) << c.name;
        EXPECT_EQ(file_text(dir / "gtd_workflow.wasm"), c.expected) << c.name;
        EXPECT_FALSE(fs::exists(dir / "approvals.json")) << c.name;
        auto approvals = load_install_approvals(options.approvals);
        // Counts before using [], which would insert an empty record for a missing id.
        ASSERT_EQ(approvals.count("wasm-gtd-workflow"), 1u) << c.name;
        const auto& record = approvals["wasm-gtd-workflow"];
        EXPECT_EQ(record.version, "0.1.0");
        EXPECT_EQ(record.approved_at, "1700000000");
        // The approval is recorded with the declared rights whether the module was downloaded or
        // built in.
        EXPECT_EQ(record.permissions, list[14].permissions);
    }
}

// The GTD module is written only once its approval is saved: an approval
// that cannot be written leaves no module behind.
TEST(GtdInstall, ApprovalIsSavedBeforeTheModule) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "vault/.plugins";
    InstallOptions options;
    options.approvals = approval_store(tmp.path() / "state", tmp.path() / "vault");
    fs::create_directories(options.approvals.file);  // a folder: the write fails
    auto installed = install_registry_entry_with_catalog(dir, "wasm-gtd-workflow",
                                                         builtin_registry_catalog(), options);
    ASSERT_FALSE(installed);
    EXPECT_FALSE(fs::exists(dir / "gtd_workflow.wasm"));
}

TEST(Approvals, CheckAndReplace) {
    TempFolder tmp;
    using enum plugins::PluginPermission;
    const ApprovalStore store{.file = tmp.path() / "approvals.json"};
    // Asking for no rights is approved even when the store's file does not exist.
    EXPECT_TRUE(is_permission_approved({.file = tmp.path() / "none/approvals.json"}, "x", {}));
    ASSERT_TRUE(save_install_approval(store, {.plugin_id = "p",
                                              .version = "0.1.0",
                                              .permissions = {NetworkProxy, AgentSpawn},
                                              .approved_at = "1"}));
    EXPECT_TRUE(is_permission_approved(store, "p", {AgentSpawn, NetworkProxy, AgentSpawn}));
    // One missing right is enough to refuse: AgentSpawn is approved, VaultWrite is not.
    EXPECT_FALSE(is_permission_approved(store, "p", {AgentSpawn, VaultWrite}));
    // Saving under the same id replaces the record and does not merge the rights, so AgentSpawn is
    // no longer approved below.
    ASSERT_TRUE(save_install_approval(
        store,
        {.plugin_id = "p", .version = "0.1.0", .permissions = {VaultWrite}, .approved_at = "2"}));
    EXPECT_EQ(load_install_approvals(store).size(), 1u);
    EXPECT_FALSE(is_permission_approved(store, "p", {AgentSpawn}));
    // This record lacks approvedAt; loading returns no approvals instead of a partly filled one.
    tmp.write("approvals.json", R"({"q":{"pluginId":"q","version":"1","permissions":[]}})");
    EXPECT_TRUE(load_install_approvals(store).empty());
}

}  // namespace
}  // namespace ombrix::marketplace::install_test
