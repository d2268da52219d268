/*
 * Starts a new instance of the program as a separate process and returns without waiting for it.
 * The program comes from the install folder if one is found, else from the known executable path.
 */
#include <spawn.h>
#include <unistd.h>

#include "ombrix/update/install.hpp"

extern char** environ;

namespace ombrix::update {

namespace fs = std::filesystem;

namespace {

int spawn_detached(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text;
    argv_text.push_back(program.string());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argv_text is complete, since a growing vector could move its
    // strings. It must also outlive the spawn call.
    for (auto& arg : argv_text) argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the new instance outlives this one and is not
    // ended by signals meant for this process's group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno. The path is used as given, with
    // no PATH search, and the child inherits this environment.
    int err = ::posix_spawn(&pid, argv_text.front().c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return err;
}

}  // namespace

core::VoidResult spawn_relaunch_process(const RelaunchOptions& options) {
    fs::path program;
    if (auto root = locate_install_folder(options.locate)) {
        program = *root / "bin" / "ombrix";
    } else if (!options.locate.executable.empty()) {
        program = options.locate.executable;
    } else {
        return core::fail("无法定位当前可执行文件");
    }
    if (int err = spawn_detached(program, options.args); err != 0) {
        return std::unexpected(
            core::Error::from_errno(err).context("无法重启可执行文件: " + program.string()));
    }
    return {};
}

}  // namespace ombrix::update
