#include "ombrix/core/json.hpp"
#include "ombrix/core/json_append.hpp"
#include "ombrix/core/large_buffer.hpp"
#include "ombrix/core/quoted_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::core {

namespace {

// An index of the members of one object while it is read, by key hash: a
// repeated key is found in constant time, so an object of n keys reads in
// O(n). One is kept per level of nested objects and reused.
class ObjectIndex {
public:
    using Members = Json::object_t;

    // Appends `key` with a null value to `members`, the object this index
    // covers; false (and nothing appended) when the object already has it.
    bool add(Members& members, std::string& key) {
        if (members.size() < kIndexFrom) {
            for (const auto& member : members) {
                if (member.first == key) return false;
            }
        } else {
            if (slots_.empty()) rebuild(members, kIndexFrom * 4);
            if (find_or_insert(members, key)) return false;
        }
        if (members.size() == members.capacity()) grow(members);
        members.emplace_back(std::move(key), Json());
        if (members.size() == kIndexFrom) {
            rebuild(members, kIndexFrom * 4);
        } else if (!slots_.empty() && members.size() * 2 > slots_.size()) {
            rebuild(members, slots_.size() * 2);
        }
        return true;
    }
    // Ready for the next object.
    void clear() { slots_.clear(); }

private:
    // Up to this many keys a direct comparison is faster than hashing.
    static constexpr size_t kIndexFrom = 16;

    static uint32_t hash_of(std::string_view key) {
        return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
    }
    // A slot holds the key's 32-bit hash above its position + 1; 0 is an
    // empty slot. Returns true when an equal key is already there; otherwise
    // takes the slot for the member about to be appended.
    bool find_or_insert(const Members& members, const std::string& key) {
        const uint64_t hash = hash_of(key);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = slots_[i];
            if (slot == 0) {
                slots_[i] = (hash << 32) | (members.size() + 1);
                return false;
            }
            if ((slot >> 32) == hash && members.data()[(slot & 0xffffffffU) - 1].first == key) {
                return true;
            }
        }
    }
    // Makes an index of `size` slots (a power of two) over the members.
    void rebuild(const Members& members, size_t size) {
        std::vector<uint64_t> bigger;
        bigger.reserve(size);
        prepare_tail(bigger);
        bigger.resize(size, 0);
        const size_t mask = size - 1;
        auto place = [&](uint64_t hash, uint64_t position_and_one) {
            size_t i = hash & mask;
            while (bigger[i] != 0) i = (i + 1) & mask;
            bigger[i] = (hash << 32) | position_and_one;
        };
        if (slots_.empty()) {
            for (size_t pos = 0; pos < members.size(); ++pos) {
                place(hash_of(members.data()[pos].first), pos + 1);
            }
        } else {
            for (const uint64_t slot : slots_) {
                if (slot != 0) place(slot >> 32, slot & 0xffffffffU);
            }
        }
        slots_ = std::move(bigger);
    }
    // Fresh memory is costly page by page: a big new buffer is readied in
    // one call before it is filled.
    template <typename Vector>
    static void prepare_tail(Vector& v) {
        using Item = typename Vector::value_type;
        prepare_large_buffer(reinterpret_cast<char*>(v.data() + v.size()),
                             (v.capacity() - v.size()) * sizeof(Item));
    }
    // Doubles the room of `members`. A member's key is const, so the vector
    // would copy whole values when it grows by itself; here the values move
    // and only the keys are copied.
    static void grow(Members& members) {
        Members bigger;
        bigger.reserve(std::max<size_t>(4, members.capacity() * 2));
        prepare_tail(bigger);
        for (auto& member : members) bigger.emplace_back(member.first, std::move(member.second));
        members.swap(bigger);
    }

    std::vector<uint64_t> slots_;
};

// Builds the document from SAX events and rejects duplicate keys.
class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    StrictBuilder(Json& root, size_t max_depth) : root_(root), max_depth_(max_depth) {}

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        if (stack_.size() >= max_depth_) return too_deep();
        Json* made = place(Json::object());
        if (!made) return false;
        if (open_objects_ == indexes_.size()) indexes_.emplace_back();
        stack_.push_back(Open{made, &indexes_[open_objects_++]});
        return true;
    }
    bool key(string_t& k) override {
        Open& top = stack_.back();
        if (!top.index->add(*top.value->get_ptr<Json::object_t*>(), k)) {
            duplicate_key_ = k;
            return false;
        }
        return true;
    }
    bool end_object() override {
        stack_.back().index->clear();
        stack_.pop_back();
        --open_objects_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (stack_.size() >= max_depth_) return too_deep();
        Json* made = place(Json::array());
        if (!made) return false;
        stack_.push_back(Open{made, nullptr});
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error_position_ = position;
        error_text_ = ex.what();
        return false;
    }

    const std::string& duplicate_key() const { return duplicate_key_; }
    bool refused_depth() const { return too_deep_; }
    size_t error_position() const { return error_position_; }
    const std::string& error_text() const { return error_text_; }

private:
    bool too_deep() {
        too_deep_ = true;
        return false;
    }
    bool put(Json value) { return place(std::move(value)) != nullptr; }

    // Where a value read goes: the root, the end of the open array, or the
    // member whose key was read last. The member stays put while a container
    // in it is open: its object gets no new member until then.
    Json* place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open& top = stack_.back();
        if (!top.index) {
            top.value->push_back(std::move(value));
            return &top.value->back();
        }
        Json& slot = top.value->get_ptr<Json::object_t*>()->back().second;
        slot = std::move(value);
        return &slot;
    }

    Json& root_;
    size_t max_depth_;
    bool too_deep_ = false;
    // An open array (no index) or object.
    struct Open {
        Json* value;
        ObjectIndex* index;
    };
    std::vector<Open> stack_;
    // The index of each open object by depth among objects; kept for reuse.
    std::deque<ObjectIndex> indexes_;
    size_t open_objects_ = 0;
    std::string duplicate_key_;
    size_t error_position_ = 0;
    std::string error_text_;
};

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
    append_quote_escaped(out, s, kJsonQuoteForm);
}

namespace {

void write_scalar(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            out += fmt::format("{}", v.get<int64_t>());
            break;
        case Json::value_t::number_unsigned:
            out += fmt::format("{}", v.get<uint64_t>());
            break;
        case Json::value_t::number_float:
            out += format_json_float(v.get<double>());
            break;
        case Json::value_t::string:
            append_json_string(out, v.get_ref<const std::string&>());
            break;
        default:  // null, and binary or discarded values, which JSON cannot hold
            out += "null";
            break;
    }
}

// Writes with an explicit stack of the open containers instead of
// recursion, so a document of any depth is written without overflowing the
// call stack.
void write_value(std::string& out, const Json& root, int indent, int depth) {
    auto newline = [&](size_t d) {
        if (indent < 0) return;
        out.push_back('\n');
        out.append(d * static_cast<size_t>(indent), ' ');
    };
    struct Open {
        const Json* value;
        size_t next = 0;  // the member or item to write next
    };
    std::vector<Open> open;
    const auto base = static_cast<size_t>(depth);
    // Writes a value, or opens a container that is not empty.
    auto begin = [&](const Json& v) {
        if (!v.is_array() && !v.is_object()) return write_scalar(out, v);
        if (v.empty()) {
            out += v.is_array() ? "[]" : "{}";
            return;
        }
        out.push_back(v.is_array() ? '[' : '{');
        open.push_back(Open{&v});
    };
    begin(root);
    while (!open.empty()) {
        Open& top = open.back();
        const Json& container = *top.value;
        if (top.next == container.size()) {
            const bool is_array = container.is_array();
            open.pop_back();
            newline(base + open.size());
            out.push_back(is_array ? ']' : '}');
            continue;
        }
        if (top.next > 0) out.push_back(',');
        newline(base + open.size());
        const size_t index = top.next++;
        if (container.is_array()) {
            begin(container[index]);
        } else {
            const auto& members = container.get_ref<const Json::object_t&>();
            const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(index));
            append_json_string(out, member.first);
            out += indent < 0 ? ":" : ": ";
            begin(member.second);
        }
    }
}

}  // namespace

Result<Json> parse_json_strict(std::string_view text, JsonReadOptions options) {
    Json root;
    StrictBuilder builder(root, options.max_depth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
    } catch (const std::exception& ex) {
        return fail(ErrorKind::Invalid, fmt::format("Invalid JSON: {}", ex.what()));
    }
    if (ok) return root;
    if (builder.refused_depth())
        return fail(ErrorKind::Invalid, "Invalid JSON: recursion limit exceeded");
    if (!builder.duplicate_key().empty()) {
        return fail(ErrorKind::Invalid,
                    fmt::format("Invalid JSON: duplicate key \"{}\"", builder.duplicate_key()));
    }
    auto [line, column] = json_line_and_column(
        text, builder.error_position() == 0 ? 0 : builder.error_position() - 1);
    return fail(ErrorKind::Invalid, fmt::format("Invalid JSON at line {} column {}: {}", line,
                                                column, builder.error_text()));
}

Result<Json> parse_json_file_strict(const std::filesystem::path& file, JsonReadOptions options) {
    std::FILE* stream = std::fopen(file.c_str(), "rbe");
    if (!stream) return fail(Error::from_errno(errno));
    Json root;
    StrictBuilder builder(root, options.max_depth);
    bool ok = false;
    try {
        ok = Json::sax_parse(stream, &builder, Json::input_format_t::json, true);
    } catch (const std::exception& ex) {
        std::fclose(stream);
        return fail(ErrorKind::Invalid, fmt::format("Invalid JSON: {}", ex.what()));
    }
    std::fclose(stream);
    if (ok) return root;
    if (builder.refused_depth())
        return fail(ErrorKind::Invalid, "Invalid JSON: recursion limit exceeded");
    if (!builder.duplicate_key().empty()) {
        return fail(ErrorKind::Invalid,
                    fmt::format("Invalid JSON: duplicate key \"{}\"", builder.duplicate_key()));
    }
    return fail(ErrorKind::Invalid, fmt::format("Invalid JSON at byte {}: {}",
                                                builder.error_position(), builder.error_text()));
}

std::pair<size_t, size_t> json_line_and_column(std::string_view text, size_t position) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

char* write_json_float(char* out, double value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    std::to_chars_result res;
    auto as_float = static_cast<float>(value);
    if (static_cast<double>(as_float) == value) {
        res = std::to_chars(out, out + kJsonFloatMaxChars, as_float);
    } else {
        res = std::to_chars(out, out + kJsonFloatMaxChars, value);
    }
    char* end = res.ptr;
    if (std::find_if(out, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

std::string format_json_float(double value) {
    char buf[kJsonFloatMaxChars];
    return std::string(buf, write_json_float(buf, value));
}

std::string write_json_pretty(const Json& value) {
    std::string out;
    write_value(out, value, 2, 0);
    return out;
}

void append_json_pretty(std::string& out, const Json& value, int depth) {
    write_value(out, value, 2, depth);
}

std::string write_json_compact(const Json& value) {
    std::string out;
    write_value(out, value, -1, 0);
    return out;
}

void append_json_compact(std::string& out, const Json& value) {
    write_value(out, value, -1, 0);
}

std::optional<std::string_view> unit_variant_name(const Json& value) {
    if (value.is_string()) return std::string_view(value.get_ref<const std::string&>());
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        return std::string_view(value.begin().key());
    }
    return std::nullopt;
}

const Json* record_field(const Json& record, std::string_view name, size_t index) {
    if (record.is_array()) {
        return index < record.size() ? &record[index] : nullptr;
    }
    if (record.is_object()) {
        auto it = record.find(std::string(name));
        return it == record.end() ? nullptr : &it.value();
    }
    return nullptr;
}

}  // namespace ombrix::core
