/*
 * Holds the decisions made before a window exists: what the command line asks for, which folder to
 * open as the vault, and what to print. The export switch has to be tested first, because the
 * general parser would report it as an unknown option. The vault choice then takes the first
 * argument as it stands, relying on that parser having turned options away. Its Documents fallback
 * comes from the XDG user folders file, or from the home folder when that file gives nothing
 * usable.
 */
#include "main/startup.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"

namespace ombrix::app {

bool wants_marketplace_export(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg == kExportMarketplaceSwitch) return true;
    }
    return false;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine out;
    bool help = false;
    bool version = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg.starts_with('-') && out.unknown_option.empty()) {
            // Keeps the first unknown option only, so "-a -b" reports "-a".
            out.unknown_option = arg;
        }
    }
    // Ranked after the loop so that the order of arguments doesn't matter: "--bad --version
    // --help" still prints the help.
    if (help) {
        out.action = CommandLineAction::PrintHelp;
    } else if (version) {
        out.action = CommandLineAction::PrintVersion;
    } else if (!out.unknown_option.empty()) {
        out.action = CommandLineAction::UsageError;
    }
    // Leaves the field set for a usage error only; "--help --bad" comes back with it empty.
    if (out.action != CommandLineAction::UsageError) out.unknown_option.clear();
    return out;
}

std::string usage_text() {
    return "Usage: ombrix [VAULT]\n"
           "       ombrix --help | --version | --export-marketplace-json\n"
           "\n"
           "Opens the folder VAULT as a vault of notes (it is created when missing).\n"
           "Without VAULT: the last vault, else ./demo_vault, else ~/Documents/OmbrixVault.\n"
           "\n"
           "  --help                     print this help and exit\n"
           "  --version                  print the version and exit\n"
           "  --export-marketplace-json  print the built-in marketplace catalogue and exit\n";
}

std::string version_line() {
    return fmt::format("ombrix {}", OMBRIX_VERSION);
}

fs::path choose_vault_path(const VaultChoiceInputs& inputs) {
    if (inputs.args.size() >= 2) return fs::path(inputs.args[1]);
    std::error_code ec;
    // A last vault that was deleted or sits on an unmounted disk yields false here, not an
    // exception, and the choice moves on.
    if (inputs.last_vault && fs::is_directory(*inputs.last_vault, ec)) return *inputs.last_vault;
    if (fs::is_directory(inputs.working_folder / "demo_vault", ec)) return fs::path("demo_vault");
    if (inputs.documents_folder) return *inputs.documents_folder / "OmbrixVault";
    return fs::path(".");
}

std::string start_banner_line() {
    return "Starting Ombrix (a fast, native personal knowledge base for Markdown vaults)...";
}

std::string loading_line(const fs::path& vault) {
    return fmt::format("Loading Workspace from: {}", core::quoted_path(vault));
}

// The first line that starts with the key decides, even when its value is unusable; commented
// lines start with "#" and so don't match. The line "XDG_DOCUMENTS_DIR="$HOME/Docs"" with home
// "/home/u" loses its quotes, then "$HOME", then the slash, and gives "/home/u/Docs".
std::optional<fs::path> parse_xdg_documents_dir(std::string_view text, const fs::path& home) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            std::string rest = value.substr(5);
            // Joining a path that starts with a slash would replace the home folder instead of
            // extending it.
            if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            return rest.empty() ? home : home / rest;
        }
        if (!value.empty() && value.front() == '/') return fs::path(value);
        // A relative or empty value is refused, and find_documents_folder falls back to its
        // default.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<fs::path> find_documents_folder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    fs::path home_path(home);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset, as the XDG rules ask.
    fs::path config_dir = (config && *config) ? fs::path(config) : home_path / ".config";
    std::ifstream in(config_dir / "user-dirs.dirs");
    if (in) {
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (auto dir = parse_xdg_documents_dir(buffer.str(), home_path)) return dir;
    }
    return home_path / "Documents";
}

}  // namespace ombrix::app
