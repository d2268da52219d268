#include "feed_reader.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::marketplace {

namespace {

// Deeper documents go to the general reader, so skipping never recurses
// without bound.
constexpr int kMaxDepth = 64;
// Keys of one skipped object are compared pairwise; larger objects go to
// the general reader.
constexpr size_t kMaxSkippedKeys = 256;

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Non-zero when a byte of `v` is zero.
constexpr uint64_t has_zero_byte(uint64_t v) {
    return (v - kOnes) & ~v & kHighs;
}

// True when one of the 8 bytes ends or interrupts a plain run of string
// text: a quotation mark, a backslash or a control character.
constexpr bool has_string_stop(uint64_t w) {
    return (has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')) |
            ((w - kOnes * 0x20) & ~w & kHighs)) != 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A strict JSON cursor. Every reading call returns false on anything it
// does not accept; the reader then gives up on the whole document.
class Cursor {
public:
    explicit Cursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Skips JSON white space; the next byte, or NUL at the end.
    char peek() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
        return p_ < end_ ? *p_ : '\0';
    }

    bool consume(char c) {
        if (peek() != c) return false;
        ++p_;
        return true;
    }

    // Only white space is left.
    bool at_end() {
        peek();
        return p_ == end_;
    }

    bool literal(std::string_view word) {
        peek();
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // Reads a string: `out` views the text when the string holds no escape,
    // else `scratch`, which then holds the decoded text. The raw text must be
    // valid UTF-8 without control characters; escapes must be complete and
    // surrogates paired.
    bool string(std::string_view& out, std::string& scratch) {
        if (!consume('"')) return false;
        const char* start = p_;
        const char* run = p_;  // start of the text not yet copied to scratch
        uint64_t high = 0;     // top bits of every byte seen
        bool escaped = false;
        while (true) {
            while (end_ - p_ >= 8) {
                uint64_t w;
                std::memcpy(&w, p_, 8);
                if (has_string_stop(w)) break;
                high |= w;
                p_ += 8;
            }
            if (p_ >= end_) return false;
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c != '\\') {
                high |= c;
                ++p_;
                continue;
            }
            if (!escaped) {
                scratch.clear();
                escaped = true;
            }
            scratch.append(run, p_);
            if (!escape(scratch)) return false;
            run = p_;
        }
        std::string_view raw(start, static_cast<size_t>(p_ - start));
        if ((high & kHighs) != 0 && !core::is_valid_utf8(raw)) return false;
        if (escaped) {
            scratch.append(run, p_);
            out = scratch;
        } else {
            out = raw;
        }
        ++p_;  // closing quotation mark
        return true;
    }

    bool string_into(std::string& out) {
        std::string_view text;
        if (!string(text, scratch_)) return false;
        out.assign(text);
        return true;
    }

    // A string, or null for none.
    bool optional_string_into(std::optional<std::string>& out) {
        if (peek() == 'n') {
            out.reset();
            return literal("null");
        }
        std::string_view text;
        if (!string(text, scratch_)) return false;
        out.emplace(text);
        return true;
    }

    // An array; `element()` reads each element.
    template <typename Element>
    bool array(Element&& element) {
        if (!consume('[')) return false;
        if (consume(']')) return true;
        do {
            if (!element()) return false;
        } while (consume(','));
        return consume(']');
    }

    // An object; `member(key)` reads each member's value. The key views the
    // text or a buffer of this call, valid during the member call only.
    template <typename Member>
    bool object(Member&& member) {
        if (!consume('{')) return false;
        if (consume('}')) return true;
        std::string key_scratch;
        do {
            std::string_view key;
            if (!string(key, key_scratch) || !consume(':')) return false;
            if (!member(key)) return false;
        } while (consume(','));
        return consume('}');
    }

    // Reads and drops any value except numbers (left to the general reader,
    // which knows its range rules), checking it as the strict reader would.
    bool skip_value(int depth) {
        if (depth > kMaxDepth) return false;
        switch (peek()) {
            case '"': {
                std::string_view text;
                return string(text, scratch_);
            }
            case '[':
                return array([&] { return skip_value(depth + 1); });
            case '{': {
                std::vector<std::string> keys;
                return object([&](std::string_view key) {
                    for (const auto& seen : keys) {
                        if (seen == key) return false;
                    }
                    if (keys.size() >= kMaxSkippedKeys) return false;
                    keys.emplace_back(key);
                    return skip_value(depth + 1);
                });
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return false;
        }
    }

private:
    // At a backslash: appends the escaped character to `out`.
    bool escape(std::string& out) {
        if (end_ - p_ < 2) return false;
        char kind = p_[1];
        p_ += 2;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                out.push_back(kind);
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        auto unit = hex4();
        if (unit < 0) return false;
        uint32_t cp = static_cast<uint32_t>(unit);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            auto low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
        }
        core::append_utf8(out, static_cast<char32_t>(cp));
        return true;
    }

    // Four hexadecimal digits, or -1.
    int32_t hex4() {
        if (end_ - p_ < 4) return -1;
        int32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hex_value(p_[i]);
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        p_ += 4;
        return value;
    }

    const char* p_;
    const char* end_;
    std::string scratch_;  // decoded strings that are copied out at once
};

// The members of one record seen so far: a known member by its bit, any
// other by name, so that a repeated key is noticed.
class Members {
public:
    bool first(unsigned bit) {
        if (seen_ & (1u << bit)) return false;
        seen_ |= 1u << bit;
        return true;
    }
    bool first_unknown(std::string_view key) {
        for (const auto& name : unknown_) {
            if (name == key) return false;
        }
        if (unknown_.size() >= kMaxSkippedKeys) return false;
        unknown_.emplace_back(key);
        return true;
    }
    bool has_all(uint32_t bits) const { return (seen_ & bits) == bits; }

private:
    uint32_t seen_ = 0;
    std::vector<std::string> unknown_;
};

// An unknown member: its key must not repeat; its value is checked and
// dropped.
bool skip_member(Cursor& c, Members& members, std::string_view key, int depth) {
    return members.first_unknown(key) && c.skip_value(depth);
}

template <typename Enum, typename Parse>
bool vocabulary_list(Cursor& c, std::vector<Enum>& out, Parse parse) {
    std::string scratch;
    return c.array([&] {
        std::string_view text;
        if (!c.string(text, scratch)) return false;
        auto value = parse(text);
        if (!value) return false;
        out.push_back(*value);
        return true;
    });
}

bool read_preference(Cursor& c, plugins::PluginPreference& out, int depth) {
    enum : unsigned { Name, Title, Description, Type, Required, Default, Options };
    Members members;
    bool ok = c.object([&](std::string_view key) {
        if (key == "name") return members.first(Name) && c.string_into(out.name);
        if (key == "title") return members.first(Title) && c.string_into(out.title);
        if (key == "description") {
            return members.first(Description) && c.string_into(out.description);
        }
        if (key == "type") {
            std::string text;
            if (!members.first(Type) || !c.string_into(text)) return false;
            auto type = plugins::parse_plugin_pref_type(text);
            if (!type) return false;
            out.type = *type;
            return true;
        }
        if (key == "required") {
            if (!members.first(Required)) return false;
            out.required = c.peek() == 't';
            return c.literal(out.required ? "true" : "false");
        }
        if (key == "defaultValue") {
            return members.first(Default) && c.optional_string_into(out.default_value);
        }
        if (key == "options") {
            return members.first(Options) && c.array([&] {
                out.options.emplace_back();
                return c.string_into(out.options.back());
            });
        }
        return skip_member(c, members, key, depth + 1);
    });
    return ok && members.has_all(1u << Name | 1u << Title | 1u << Description | 1u << Type);
}

bool read_entry(Cursor& c, RegistryPluginEntry& out, int depth) {
    enum : unsigned {
        Id,
        Name,
        Kind,
        Description,
        Command,
        DownloadUrl,
        Placements,
        Permissions,
        Preferences,
        Sha256
    };
    Members members;
    bool ok = c.object([&](std::string_view key) {
        if (key == "id") return members.first(Id) && c.string_into(out.id);
        if (key == "name") return members.first(Name) && c.string_into(out.name);
        if (key == "kind") return members.first(Kind) && c.string_into(out.kind);
        if (key == "description") {
            return members.first(Description) && c.string_into(out.description);
        }
        if (key == "command_or_script") {
            return members.first(Command) && c.string_into(out.command_or_script);
        }
        if (key == "download_url") {
            return members.first(DownloadUrl) && c.optional_string_into(out.download_url);
        }
        if (key == "placements") {
            return members.first(Placements) &&
                   vocabulary_list(c, out.placements, plugins::parse_plugin_placement);
        }
        if (key == "permissions") {
            return members.first(Permissions) &&
                   vocabulary_list(c, out.permissions, plugins::parse_plugin_permission);
        }
        if (key == "preferences") {
            return members.first(Preferences) && c.array([&] {
                out.preferences.emplace_back();
                return read_preference(c, out.preferences.back(), depth + 2);
            });
        }
        if (key == "sha256") return members.first(Sha256) && c.optional_string_into(out.sha256);
        return skip_member(c, members, key, depth + 1);
    });
    return ok &&
           members.has_all(1u << Id | 1u << Name | 1u << Kind | 1u << Description | 1u << Command);
}

}  // namespace

std::optional<MarketplaceManifest> read_marketplace_manifest_fast(std::string_view text) {
    enum : unsigned { Version, UpdatedAt, Plugins };
    Cursor c(text);
    MarketplaceManifest manifest;
    Members members;
    bool ok = c.object([&](std::string_view key) {
        if (key == "version") return members.first(Version) && c.string_into(manifest.version);
        if (key == "updated_at") {
            if (!members.first(UpdatedAt)) return false;
            if (c.peek() == 'n') return c.literal("null");
            return c.string_into(manifest.updated_at);
        }
        if (key == "plugins") {
            return members.first(Plugins) && c.array([&] {
                manifest.plugins.emplace_back();
                return read_entry(c, manifest.plugins.back(), 2);
            });
        }
        return skip_member(c, members, key, 1);
    });
    if (!ok || !members.has_all(1u << Version | 1u << Plugins) || !c.at_end()) {
        return std::nullopt;
    }
    return manifest;
}

}  // namespace ombrix::marketplace
