/*
 * Turns keystroke and key-context text into comparable values and resolves a typed keystroke to an
 * ordered list of bindings. The KeyBinding constructor runs both parsers and stores the first
 * failure instead of throwing. Keymap::match then filters bindings with Keystroke::matches and
 * KeyContextPredicate::eval and sorts the survivors. Matching compares key names as plain strings,
 * so it depends on Keystroke::parse having lower-cased them and folded their aliases.
 */
#include "ombrix/ui/action.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::ui {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Canonical spellings only: parse folds aliases such as "esc" and "pgup" into these before it
// calls valid_key.
constexpr std::array<std::string_view, 16> kNamedKeys = {
    "enter", "escape", "backspace", "delete", "tab",    "space",    "up",     "down",
    "left",  "right",  "home",      "end",    "pageup", "pagedown", "insert", "menu"};

bool valid_key(const std::string& key) {
    if (key.empty()) return false;
    if (std::find(kNamedKeys.begin(), kNamedKeys.end(), key) != kNamedKeys.end()) return true;
    // "f12" yields 12 and passes, while "f0" and "f36" are refused here. A lone "f" is too short
    // for this branch and is accepted below as a character.
    if (key.size() >= 2 && key[0] == 'f' && std::all_of(key.begin() + 1, key.end(), ::isdigit)) {
        int n = std::stoi(key.substr(1));
        return n >= 1 && n <= 35;
    }
    // One character (possibly multi-byte).
    auto lead = static_cast<unsigned char>(key[0]);
    // The lead byte gives the UTF-8 length: 0xc3 means 2 bytes, so "é" passes, while "ab" has
    // expected length 1 but size 2 and fails. A blank has to be written "space".
    std::size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    return key.size() == len && key != " ";
}

bool is_ident(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

}  // namespace

core::Result<Keystroke> Keystroke::parse(std::string_view text) {
    std::string_view rest = core::trim_bytes(text, core::kAsciiWhiteSpace);
    Keystroke k;
    if (rest.empty()) return core::fail("Empty keystroke");
    for (;;) {
        auto dash = rest.find('-');
        // A dash at the front or the end is not a separator. "ctrl--" loses "ctrl-" and leaves
        // "-", which becomes the key; "ctrl-" stops here whole and fails valid_key.
        if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) break;
        std::string mod = lower(rest.substr(0, dash));
        // Several spellings share one flag, so "cmd-s" and "ctrl-s" parse to equal keystrokes.
        if (mod == "cmd" || mod == "ctrl" || mod == "control" || mod == "secondary")
            k.modifiers.control = true;
        else if (mod == "alt" || mod == "option")
            k.modifiers.alt = true;
        else if (mod == "shift")
            k.modifiers.shift = true;
        else if (mod == "super" || mod == "win" || mod == "platform" || mod == "meta")
            k.modifiers.platform = true;
        else if (mod != "fn")
            break;
        // "fn" gets here too and is dropped without setting a flag. An unknown word breaks out
        // earlier with its prefix still in place, so "foo-a" is rejected as a key.
        rest.remove_prefix(dash + 1);
    }
    // Upper case does not imply shift: "ctrl-A" gives control plus "a".
    std::string key(rest);
    if (key.size() > 1)
        key = lower(key);
    else if (!key.empty())
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    if (key == "esc") key = "escape";
    if (key == "return") key = "enter";
    if (key == "pgup") key = "pageup";
    if (key == "pgdown") key = "pagedown";
    if (!valid_key(key)) return core::fail(fmt::format("Invalid keystroke \"{}\"", text));
    k.key = std::move(key);
    return k;
}

// Modifiers come out in a fixed order under one spelling each, so "shift-cmd-a" is written back as
// "ctrl-shift-a".
std::string Keystroke::unparse() const {
    std::string out;
    if (modifiers.control) out += "ctrl-";
    if (modifiers.alt) out += "alt-";
    if (modifiers.shift) out += "shift-";
    if (modifiers.platform) out += "super-";
    out += key;
    return out;
}

// Not symmetric: this object is the typed keystroke and b is the binding's.
bool Keystroke::matches(const Keystroke& b) const {
    if (key == b.key && modifiers == b.modifiers) return true;
    // "+" typed as shift-= matches a binding written "+".
    bool symbol = key.size() == 1 && !std::isalnum(static_cast<unsigned char>(key[0]));
    // Only one-byte keys that are neither letters nor digits may ignore an extra shift, so shift-a
    // never triggers a binding for "a". The other three modifiers still have to agree.
    return symbol && modifiers.shift && !b.modifiers.shift && key == b.key &&
           modifiers.control == b.modifiers.control && modifiers.alt == b.modifiers.alt &&
           modifiers.platform == b.modifiers.platform;
}

std::optional<AnyAction> ActionRegistry::build(std::string_view name) const {
    auto it = builders_.find(name);
    if (it == builders_.end()) return std::nullopt;
    return it->second();
}

std::vector<std::string> ActionRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : builders_) out.push_back(n);
    return out;
}

// Reads an "or" of "and" lists, with "&&" binding tighter and no parentheses. "Editor && !readonly
// || Menu" becomes two alternatives, the first with two terms. Blank text succeeds with no
// alternatives, which eval takes as true everywhere.
core::Result<KeyContextPredicate> KeyContextPredicate::parse(std::string_view text) {
    KeyContextPredicate p;
    p.source_ = std::string(core::trim_bytes(text, core::kAsciiWhiteSpace));
    std::string_view rest = p.source_;
    if (rest.empty()) return p;
    for (;;) {
        auto bar = rest.find("||");
        std::string_view alt = core::trim_bytes(rest.substr(0, bar), core::kAsciiWhiteSpace);
        std::vector<Term> terms;
        std::string_view a = alt;
        for (;;) {
            auto amp = a.find("&&");
            std::string_view t = core::trim_bytes(a.substr(0, amp), core::kAsciiWhiteSpace);
            Term term;
            if (!t.empty() && t[0] == '!') {
                term.negated = true;
                t = core::trim_bytes(t.substr(1), core::kAsciiWhiteSpace);
            }
            // An empty term fails here as well, so "a ||" and "&& b" are errors. Just one "!" is
            // stripped, which makes "!!a" invalid.
            if (!is_ident(t)) return core::fail(fmt::format("Invalid key context \"{}\"", text));
            term.name = std::string(t);
            terms.push_back(std::move(term));
            if (amp == std::string_view::npos) break;
            a = a.substr(amp + 2);
        }
        p.alternatives_.push_back(std::move(terms));
        if (bar == std::string_view::npos) break;
        rest = rest.substr(bar + 2);
    }
    return p;
}

bool KeyContextPredicate::eval(const std::vector<std::string_view>& contexts) const {
    if (alternatives_.empty()) return true;
    for (const auto& terms : alternatives_) {
        bool all = true;
        for (const auto& t : terms) {
            bool present = std::find(contexts.begin(), contexts.end(), t.name) != contexts.end();
            // A term fails when presence equals negation: a plain name that is absent, or a
            // negated name that is present.
            if (present == t.negated) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

// On failure the object still exists with error_ set, and its keystroke or context keeps the
// default value. Check valid() before using it, as App::bind_keys does.
KeyBinding::KeyBinding(std::string_view keystroke, AnyAction action, std::string_view context)
    : action_(std::move(action)), source_(keystroke) {
    auto k = Keystroke::parse(keystroke);
    if (!k) {
        error_ = k.error();
        return;
    }
    keystroke_ = std::move(*k);
    auto c = KeyContextPredicate::parse(context);
    if (!c) {
        error_ = c.error();
        return;
    }
    context_ = std::move(*c);
}

// Contexts run from outermost to innermost. The result points into bindings_, so it must not be
// kept across a change to the keymap.
std::vector<const KeyBinding*> Keymap::match(const Keystroke& typed,
                                             const std::vector<std::string_view>& contexts) const {
    struct Ranked {
        const KeyBinding* b;
        int rank;
        std::size_t order;
    };
    std::vector<Ranked> found;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const KeyBinding& b = bindings_[i];
        if (!typed.matches(b.keystroke())) continue;
        if (!b.context().eval(contexts)) continue;
        // Rank by how deep the innermost context the binding depends on is:
        // bindings of the focused editor beat bindings of the window.
        int rank = -1;
        // Finds the deepest context whose arrival turns the predicate from false to true. With
        // contexts Window, Pane, Editor, a binding on "Pane" gets rank 1 and one on "Editor" rank
        // 2. A predicate that is empty, or already true with no contexts, such as "!Menu", stays
        // at -1.
        for (int d = static_cast<int>(contexts.size()) - 1; d >= 0; --d) {
            std::vector<std::string_view> prefix(contexts.begin(), contexts.begin() + d + 1);
            std::vector<std::string_view> shorter(contexts.begin(), contexts.begin() + d);
            if (!b.context().empty() && b.context().eval(prefix) && !b.context().eval(shorter)) {
                rank = d;
                break;
            }
        }
        found.push_back({&b, rank, i});
    }
    // Within one rank the later binding wins, so a binding added afterwards overrides an earlier
    // one.
    std::stable_sort(found.begin(), found.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.order > b.order;
    });
    std::vector<const KeyBinding*> out;
    for (auto& r : found) out.push_back(r.b);
    return out;
}

// Returns the first match in bindings_ order and ignores contexts, unlike match.
std::optional<Keystroke> Keymap::keystroke_for(const AnyAction& action) const {
    for (const auto& b : bindings_)
        if (b.action() == action) return b.keystroke();
    return std::nullopt;
}

}  // namespace ombrix::ui
