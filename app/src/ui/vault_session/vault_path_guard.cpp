/*
 * Turns typed text into a path and decides whether a folder may become the vault. Expansion works
 * on the text alone and does not touch the disk. The check brings both the folder and the home
 * folder into one normal form, so a link to the home folder is caught too.
 */
#include "ui/vault_session/vault_path_guard.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// The path in one spelling: absolute, symbolic links resolved where they
// exist, no "." or "..", no trailing separator.
fs::path normal_form(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    fs::path resolved = fs::weakly_canonical(absolute, ec);
    if (ec) resolved = absolute;
    resolved = resolved.lexically_normal();
    // A trailing separator leaves the filename empty: "/home/me/" becomes "/home/me" here. The
    // root has no filename either and is kept as it is.
    if (!resolved.has_filename() && resolved != resolved.root_path()) {
        resolved = resolved.parent_path();
    }
    return resolved;
}

}  // namespace

fs::path expand_typed_vault_path(std::string_view text, const std::optional<fs::path>& home) {
    constexpr std::string_view kFullWidthTilde = "～";
    std::string_view trimmed = core::trim(text);
    std::string typed;
    typed.reserve(trimmed.size());
    for (size_t i = 0; i < trimmed.size();) {
        if (trimmed.substr(i).starts_with(kFullWidthTilde)) {
            typed.push_back('~');
            i += kFullWidthTilde.size();
        } else {
            typed.push_back(trimmed[i++]);
        }
    }
    if (home && !home->empty()) {
        if (typed == "~") return *home;
        // With home "/home/me", "~/Notes" gives "/home/me/Notes"; "~other/x" matches neither form
        // and stays as typed.
        if (typed.starts_with("~/")) return *home / typed.substr(2);
    }
    return fs::path(typed);
}

std::optional<std::string> refused_vault_folder(const fs::path& folder,
                                                const std::optional<fs::path>& home) {
    fs::path normal = normal_form(folder);
    if (normal == normal.root_path())
        return std::string("⚠️ 不能将系统根目录 / 作为知识库");
    if (home && !home->empty() && normal == normal_form(*home)) {
        return std::string(
            "⚠️ 不能直接将整个用户主目录 (Home) "
            "作为知识库，建议指定具体子目录（如 "
            "~/Notes）");
    }
    return std::nullopt;
}

}  // namespace ombrix::app
