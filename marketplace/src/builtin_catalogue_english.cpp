// The built-in entries' names, kinds and descriptions in English.
#include <algorithm>
#include <array>
#include <string>

#include "ombrix/marketplace/catalogue.hpp"

namespace ombrix::marketplace {

namespace {

struct EnglishTexts {
    std::string_view id;
    std::string_view name;  // empty: the shipped name is English already
    std::string_view kind;  // empty: likewise
    std::string_view description;
};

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

}  // namespace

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
    if (!english->name.empty()) out.name = std::string(english->name);
    if (!english->kind.empty()) out.kind = std::string(english->kind);
    out.description = std::string(english->description);
    return out;
}

}  // namespace ombrix::marketplace
