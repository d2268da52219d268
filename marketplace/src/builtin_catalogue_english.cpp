// The built-in entries' names, kinds and descriptions in English.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::marketplace {

namespace {

// One row of English texts, found by entry id. The views point at string literals, so they stay
// valid for the whole run. Unlike name and kind, an empty description has no special meaning:
// english_entry copies it as it stands, so a row must fill it in.
struct EnglishTexts {
    std::string_view id;
    std::string_view name;  // empty: the shipped name is English already
    std::string_view kind;  // empty: likewise
    std::string_view description;
};

// Ids must equal those of builtin_registry_catalog() byte for byte, since a row that matches no
// shipped entry is not used. The row count is part of the type: adding a row means raising it, and
// a count set too high would append rows with empty ids.
constexpr std::array<EnglishTexts, 17> kEnglish{{
    {"devin", "", "",
     "Runs Devin CLI over ACP in the right sidebar (browser OAuth login and model choice)"},
    {"claude", "", "", "Connects the Claude Code coding assistant through claude-code-acp"},
    {"gemini", "", "", "Connects Google Gemini CLI through gemini --experimental-acp"},
    {"codex", "", "", "Connects OpenAI Codex CLI through codex-acp"},
    {"opencode", "", "", "Connects the open-source OpenCode agent through opencode acp"},
    {"goose", "", "", "Connects the local Block Goose agent through goose acp"},
    {"qjs-hello", "QuickJS Sample Card Plugin", "QuickJS plugin",
     "Installs hello_quickjs.js into .plugins/: adds a text card at the canvas centre in one "
     "click"},
    {"qjs-arch-cards", "QuickJS Three-Tier Architecture Cards", "QuickJS plugin",
     "Installs arch_cards.js into .plugins/: adds access → service → data tier cards in one "
     "click"},
    {"plugin-latex-math", "∑ LaTeX / KaTeX Formula Renderer", "WASM plugin",
     "A fast local KaTeX/MathML renderer for $$...$$ and $...$ maths and chemistry formulas"},
    {"plugin-mermaid-uml", "🗺️ Mermaid & PlantUML Diagrams", "QuickJS plugin",
     "Renders ```mermaid / ```plantuml code blocks as interactive flowcharts, sequence and "
     "state diagrams"},
    {"plugin-git-sync", "🐙 Git Version Control and Backup (developers, high risk)", "WASM plugin",
     "Runs git commit / push / pull; needs the shell:spawn host permission granted explicitly"},
    {"plugin-webdav-s3", "☁️ WebDAV / Cloudflare R2 / S3 Sync", "WASM plugin",
     "Local-first sync straight to your WebDAV, AWS S3 or Cloudflare R2, encrypted end to end"},
    {"plugin-ocr-vision", "🔍 Local OCR for Images and Screenshots", "QuickJS plugin",
     "Reads Chinese and English text in screenshots and sketches and writes it at the Markdown "
     "caret"},
    {"plugin-export-pro", "📄 Pro Export (PDF / Word / WeChat layout)", "QuickJS plugin",
     "Custom CSS layout and page control; exports print-ready PDF, Word (.docx) and WeChat "
     "articles in bulk"},
    {"wasm-gtd-workflow", "📋 GTD Task Flow and Action Board (Wasm)", "Wasm plugin",
     "A sandboxed GTD engine: captures the vault's tasks, moves them through contexts and "
     "builds canvas boards"},
    {"plugin-theme-pack", "🎨 Theme Pack (Tokyo Night / Dracula / Nord / One Dark)", "Theme plugin",
     "Adds four popular high-contrast themes, switched live across the whole interface"},
    {"plugin-syntax-pack", "⚡ Syntax Highlighting Pack (SQL / Typst / Solidity / Zig / Go)",
     "Syntax extension",
     "Adds keyword and type colouring for SQL, Typst, Solidity, Zig and Go code blocks"},
}};

// A row is keyed by id and name together, because one entry can have several settings:
// plugin-git-sync has two rows, told apart by name. The name is a lookup key and stays
// untranslated.
struct EnglishPreference {
    std::string_view id;    // the entry's
    std::string_view name;  // the setting's
    std::string_view title;
    std::string_view description;
};

constexpr std::array<EnglishPreference, 13> kEnglishPreferences{{
    {"devin", "defaultModel", "Preferred Model", "The base model Devin runs with by default"},
    {"claude", "dangerouslySkipPermissions", "Skip File Write Confirmation",
     "When on, Claude Code edits vault files without asking a second time"},
    {"gemini", "model", "Gemini Model", "The Gemini API version ACP calls use"},
    {"plugin-latex-math", "outputFormat", "Output Format",
     "Whether formulas are drawn as SVG vectors or as native MathML markup"},
    {"plugin-git-sync", "remoteUrl", "Git Remote URL",
     "The upstream repository to sync with (SSH or HTTPS)"},
    {"plugin-git-sync", "autoSyncInterval", "Automatic Sync",
     "Commits and pushes note and canvas changes on a schedule"},
    {"plugin-webdav-s3", "provider", "Cloud Provider", "The storage back end to use"},
    {"plugin-webdav-s3", "endpoint", "Server Endpoint",
     "The cloud storage server URL or S3 endpoint"},
    {"plugin-webdav-s3", "secretKey", "Access Key / Password", "The credential to sign in with"},
    {"plugin-export-pro", "pageSize", "Default Page Size", "The page size of PDF exports"},
    {"wasm-gtd-workflow", "autoArchive", "Archive Completed Tasks",
     "Moves a task to the archive card once it is ticked [x]"},
    {"wasm-gtd-workflow", "defaultPriority", "Default Task Priority",
     "The priority label new tasks from the quick inbox start with"},
    {"plugin-theme-pack", "defaultTheme", "Default Theme",
     "The interface theme switched on after installing"},
}};

// Lookup compares the whole string, so an option that differs by a single blank or bracket stays
// untranslated.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kEnglishOptions{{
    {"从不", "Never"},
    {"每5分钟", "Every 5 minutes"},
    {"每10分钟", "Every 10 minutes"},
    {"保存时即刻", "On every save"},
    {"P0 (紧急)", "P0 (urgent)"},
    {"P1 (高)", "P1 (high)"},
    {"P2 (中)", "P2 (medium)"},
    {"P3 (低)", "P3 (low)"},
}};

}  // namespace

// Returns a copy of pref with an English title and description if the entry is a shipped one, a
// row exists for this setting, and the passed texts still equal the shipped ones. Otherwise pref
// comes back as passed.
plugins::PluginPreference english_preference(std::string_view entry_id,
                                             const plugins::PluginPreference& pref) {
    // Built on the first call and kept, so later calls do not rebuild the catalogue; shipped_entry
    // points into it.
    static const std::vector<RegistryPluginEntry> builtins = builtin_registry_catalog();
    auto shipped_entry =
        std::find_if(builtins.begin(), builtins.end(),
                     [&](const RegistryPluginEntry& b) { return b.id == entry_id; });
    auto english = std::find_if(
        kEnglishPreferences.begin(), kEnglishPreferences.end(),
        [&](const EnglishPreference& t) { return t.id == entry_id && t.name == pref.name; });
    // Both lookups are checked here because the code below dereferences shipped_entry and english
    // without testing them again.
    if (shipped_entry == builtins.end() || english == kEnglishPreferences.end()) return pref;
    const auto& prefs = shipped_entry->preferences;
    auto shipped =
        std::find_if(prefs.begin(), prefs.end(),
                     [&](const plugins::PluginPreference& p) { return p.name == pref.name; });
    // A feed that changed a setting's texts is shown as it wrote them.
    if (shipped == prefs.end() || shipped->title != pref.title ||
        shipped->description != pref.description) {
        return pref;
    }
    // The name and the other members are copied unchanged, so a lookup by name works on the
    // translated setting too.
    plugins::PluginPreference out = pref;
    out.title = std::string(english->title);
    out.description = std::string(english->description);
    return out;
}

// Gives the text to show for an option and leaves the option itself alone: "P1 (高)" yields "P1
// (high)".
std::string_view english_option_label(std::string_view option) {
    for (const auto& [chinese, english] : kEnglishOptions) {
        if (option == chinese) return english;
    }
    // Text without a row is returned as given. This view points at the caller's string, not at a
    // literal, so it is valid only as long as that string is.
    return option;
}

// Translates an entry together with its settings. Name, kind and description must all equal the
// shipped ones: if a feed rewrote just the description, the whole entry comes back untouched,
// settings included.
RegistryPluginEntry english_entry(const RegistryPluginEntry& entry) {
    static const std::vector<RegistryPluginEntry> builtins = builtin_registry_catalog();
    auto shipped = std::find_if(builtins.begin(), builtins.end(),
                                [&](const RegistryPluginEntry& b) { return b.id == entry.id; });
    auto english = std::find_if(kEnglish.begin(), kEnglish.end(),
                                [&](const EnglishTexts& t) { return t.id == entry.id; });
    // A feed that changed an entry's texts is shown as it wrote them.
    if (shipped == builtins.end() || english == kEnglish.end() || shipped->name != entry.name ||
        shipped->kind != entry.kind || shipped->description != entry.description) {
        return entry;
    }
    RegistryPluginEntry out = entry;
    // For "devin" both fields are empty, so its name and kind stay as shipped and the description
    // alone changes.
    if (!english->name.empty()) out.name = std::string(english->name);
    if (!english->kind.empty()) out.kind = std::string(english->kind);
    out.description = std::string(english->description);
    // Each setting is compared on its own, so one that a feed reworded keeps its texts while its
    // neighbours are translated.
    for (plugins::PluginPreference& pref : out.preferences)
        pref = english_preference(entry.id, pref);
    return out;
}

// Does the same for a caller that has loose texts instead of an entry. An empty description counts
// as not given, so the name alone decides whether the texts are the shipped ones.
PluginTexts english_plugin_texts(std::string_view id, std::string_view name,
                                 std::string_view description) {
    static const std::vector<RegistryPluginEntry> builtins = builtin_registry_catalog();
    auto shipped = std::find_if(builtins.begin(), builtins.end(),
                                [&](const RegistryPluginEntry& b) { return b.id == id; });
    if (shipped == builtins.end() || shipped->name != name ||
        (!description.empty() && shipped->description != description)) {
        return {std::string(name), std::string(description)};
    }
    // The shipped entry goes in, not the caller's texts, because english_entry also compares the
    // kind, which is not known here. An id without an English row gets its shipped texts back.
    RegistryPluginEntry english = english_entry(*shipped);
    // A description that was not given stays empty, so the caller receives no text it did not
    // have.
    return {english.name, description.empty() ? std::string() : english.description};
}

}  // namespace ombrix::marketplace
