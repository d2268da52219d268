#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

namespace fs = std::filesystem;

inline constexpr std::string_view kExportMarketplaceSwitch = "--export-marketplace-json";

// True when any argument (the program path included) is the export switch.
bool wants_marketplace_export(const std::vector<std::string>& args);

// What the rest of the command line asks for, once the export switch is
// ruled out.
enum class CommandLineAction { Run, PrintHelp, PrintVersion, UsageError };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string unknown_option;  // the offending argument, for UsageError
};

// "--help" or "--version" anywhere after the program path asks for the usage
// text or the version (help first when both are given); any other argument
// that starts with "-" is a usage error, so an option is never taken for a
// vault folder. Otherwise the program runs, and the first argument, when
// there is one, is the vault.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The usage text, ending in a line feed.
std::string usage_text();
// "ombrix 0.1.0".
std::string version_line();

// What the vault choice looks at, gathered by the caller so the rule itself
// stays a pure function.
struct VaultChoiceInputs {
    std::vector<std::string> args;             // argv, program path first
    std::optional<fs::path> last_vault;        // from the global state
    std::optional<fs::path> documents_folder;  // the user's Documents folder
    fs::path working_folder;                   // where "demo_vault" is looked for
};

// First argument, else the last vault when it is a folder, else "demo_vault"
// when the working folder has one (kept relative), else Documents/OmbrixVault,
// else ".".
fs::path choose_vault_path(const VaultChoiceInputs& inputs);

// The two lines printed at start.
std::string start_banner_line();
std::string loading_line(const fs::path& vault);

// The Documents folder from the XDG user-dirs file (XDG_DOCUMENTS_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs), else $HOME/Documents; nothing without
// a home folder.
std::optional<fs::path> find_documents_folder();

// Parses the XDG_DOCUMENTS_DIR line of a user-dirs.dirs text, with $HOME
// expanded.
std::optional<fs::path> parse_xdg_documents_dir(std::string_view user_dirs_text,
                                                const fs::path& home);

}  // namespace ombrix::app
