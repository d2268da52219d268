/*
 * Turns UTF-8 text with style runs into shaped lines, wrapped rows and whole layouts by way of Qt.
 * A request builds a byte key and looks in the cache for its kind of result; on a miss the text is
 * decoded to UTF-16, laid out with `QTextLayout`, and offsets are mapped back to bytes.
 * `layout_text` is built on `wrap_line` and `shape_line`, each with a cache of its own.
 * `finish_frame` advances the frame count by which entries age, so it belongs after each frame.
 * The caches and key buffers have no lock and need one thread at a time.
 */
#include "ombrix/ui/text_system.hpp"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "qt_support.hpp"
#include "text_internal.hpp"

namespace ombrix::ui {

QColor to_qcolor(Rgba c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

namespace {

// Decodes UTF-8 leniently: an invalid byte counts as one U+FFFD.
struct Decoded {
    QString qs;
    std::vector<std::uint32_t> utf16_of_byte;
    std::vector<std::uint32_t> byte_of_utf16;
};

// Builds the UTF-16 text and both offset maps in one pass. "aé" followed by an emoji of 4 bytes
// gives 0, 1, 1, 2, 2, 2, 2, 4 from bytes to units, and 0, 1, 3, 7, 7 back.
Decoded decode(std::string_view text) {
    Decoded d;
    d.qs.reserve(static_cast<qsizetype>(text.size()));
    // One entry more than there are bytes, so that the end of the text can be looked up too.
    d.utf16_of_byte.assign(text.size() + 1, 0);
    d.byte_of_utf16.reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        auto b0 = static_cast<unsigned char>(text[i]);
        // What stands when no branch below matches: one byte is consumed and shown as U+FFFD, so
        // the loop always moves on.
        char32_t cp = 0xfffd;
        std::size_t len = 1;
        // Checks the length as well, so a sequence cut off by the end of the text is not read past
        // it.
        auto cont = [&](std::size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        };
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xc2 && b0 < 0xe0 && cont(1)) {
            // First bytes 0xc0 and 0xc1 are kept out, as they could only spell ASCII the long way.
            // For "é", 0xc3 0xa9 gives 0x03 << 6 | 0x29, which is 0xe9.
            cp = ((b0 & 0x1f) << 6) | (text[i + 1] & 0x3f);
            len = 2;
        } else if (b0 >= 0xe0 && b0 < 0xf0 && cont(1) && cont(2)) {
            cp = ((b0 & 0x0f) << 12) | ((text[i + 1] & 0x3f) << 6) | (text[i + 2] & 0x3f);
            len = 3;
            // Overlong forms and lone surrogates become one U+FFFD for the whole 3 bytes, since
            // `len` is already set.
            if (cp < 0x800 || (cp >= 0xd800 && cp < 0xe000)) cp = 0xfffd;
        } else if (b0 >= 0xf0 && b0 < 0xf5 && cont(1) && cont(2) && cont(3)) {
            cp = ((b0 & 0x07) << 18) | ((text[i + 1] & 0x3f) << 12) | ((text[i + 2] & 0x3f) << 6) |
                 (text[i + 3] & 0x3f);
            len = 4;
            // Values that fit a shorter form, or lie past the end of Unicode, are replaced as
            // well.
            if (cp < 0x10000 || cp > 0x10ffff) cp = 0xfffd;
        }
        // Control characters other than tab take no room.
        if (cp < 0x20 && cp != '\t') cp = 0x200b;
        // Taken before appending: the unit at which this character starts.
        auto u16 = static_cast<std::uint32_t>(d.qs.size());
        // Each byte points at the character's first unit, so an offset inside a character rounds
        // down to its start.
        for (std::size_t k = 0; k < len; ++k) d.utf16_of_byte[i + k] = u16;
        if (cp > 0xffff) {
            d.qs.append(QChar(QChar::highSurrogate(cp)));
            d.qs.append(QChar(QChar::lowSurrogate(cp)));
            d.byte_of_utf16.push_back(static_cast<std::uint32_t>(i));
            // The second half of a surrogate pair maps to the end of the character, so no UTF-16
            // offset lands inside its bytes.
            d.byte_of_utf16.push_back(static_cast<std::uint32_t>(i + len));
        } else {
            d.qs.append(QChar(static_cast<char16_t>(cp)));
            d.byte_of_utf16.push_back(static_cast<std::uint32_t>(i));
        }
        i += len;
    }
    d.utf16_of_byte[text.size()] = static_cast<std::uint32_t>(d.qs.size());
    d.byte_of_utf16.push_back(static_cast<std::uint32_t>(text.size()));
    return d;
}

// Writes the key into `key`, a buffer kept by the caller: lookups then
// allocate nothing once the buffer has grown.
const std::string& cache_key(std::string& key, std::string_view text, const Font& font, float size,
                             std::span<const TextRun> runs, float extra = 0) {
    key.clear();
    key.reserve(text.size() + 32 + runs.size() * 40);
    // Values go in as raw bytes, which is quick and exact; such a key has meaning just within this
    // process.
    auto put = [&](const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); };
    put(&size, sizeof size);
    // The wrap width, or -1 for a layout without one, so that the two do not share an entry.
    put(&extra, sizeof extra);
    auto put_font = [&](const Font& f) {
        key += f.family;
        // Ends the family name, which has no fixed length, before the fixed-size fields that
        // follow.
        key += '\x1f';
        put(&f.weight.value, sizeof f.weight.value);
        key += f.italic ? 'i' : 'n';
        put(&f.size, sizeof f.size);
    };
    put_font(font);
    for (const auto& r : runs) {
        std::uint64_t len = r.len;
        put(&len, sizeof len);
        put_font(r.font);
        // Colours are part of the key because shaped lines carry them: the same text in another
        // colour is another entry.
        std::uint32_t c = r.color.to_u32();
        put(&c, 4);
        std::uint32_t bg = r.background ? r.background->to_u32() : 0;
        put(&bg, 4);
        if (r.underline) {
            std::uint32_t uc = r.underline->color.to_u32();
            put(&uc, 4);
            put(&r.underline->thickness, 4);
            key += r.underline->wavy ? 'w' : 's';
        } else {
            key += '-';
        }
        key += r.strikethrough ? 'x' : '.';
    }
    key += '\x1e';
    // The text comes last and so needs no length or end mark.
    key.append(text.data(), text.size());
    return key;
}

}  // namespace

// The Qt side of the text system: the fonts made so far, the caches with their age limits, and the
// layout step that shaping, wrapping and minimum widths share.
struct TextSystem::Impl {
    // Serves just as the device that fonts are measured against; nothing is drawn on it.
    QImage device{1, 1, QImage::Format_ARGB32_Premultiplied};
    std::unordered_map<std::string, QFont> fonts;
    // Whether a family is installed, asked of the font database once: the
    // question goes through fontconfig and views ask it every frame.
    std::unordered_map<std::string, bool> families;
    // Shapes, wraps and min-content widths by text, fonts and size, each
    // with the frame that last used it, least recently used last. Entries
    // unused for `kKeepFrames` frames go, so switching back to a view drawn
    // a moment ago finds its text ready while typing does not pile up old
    // shapes; past `kMaxEntries`, the least recently used go first.
    //
    // Dropping a shape frees its glyph runs and layout, and the allocator
    // then merges the freed blocks: thousands at once take milliseconds.
    // So a frame drops no more stale entries than `kStalePerFrame` (the rest
    // wait for the next frames), and past the limit only as many as the
    // cache grew by: a view streaming new lines (a growing code block) pays
    // for a few each frame instead of for thousands every few seconds.
    template <typename V>
    class Cache {
    public:
        // A hit also counts as a use. The pointer holds until the entry is dropped or stored anew.
        const V* find(const std::string& key, std::uint64_t frame) {
            auto it = entries_.find(key);
            if (it == entries_.end()) return nullptr;
            touch(it->second, frame);
            return &it->second.value;
        }
        void store(const std::string& key, V value, std::uint64_t frame) {
            auto [it, inserted] = entries_.try_emplace(key);
            it->second.value = std::move(value);
            if (inserted) {
                // The list points at the key inside the map, not at the caller's buffer, which the
                // next lookup overwrites.
                by_use_.push_front(&it->first);
                it->second.place = by_use_.begin();
                it->second.last_used = frame;
            } else {
                touch(it->second, frame);
            }
        }
        // Drops, least recently used first, entries unused since `keep_from`:
        // any while more than `max` remain, and those unused since `stale`
        // up to `stale_budget`.
        void drop(std::uint64_t keep_from, std::uint64_t stale, std::size_t max,
                  std::size_t stale_budget) {
            // Frames do not go backwards, so the back of the list holds the oldest use, and the
            // first entry used recently enough ends the search.
            while (!by_use_.empty()) {
                auto it = entries_.find(*by_use_.back());
                const std::uint64_t used = it->second.last_used;
                if (used >= keep_from) break;
                // Entries over the limit do not use up the stale budget: with 8200 entries and a
                // limit of 8192, 8 old ones go first, and then up to 256 stale ones.
                if (entries_.size() <= max) {
                    if (used >= stale || stale_budget == 0) break;
                    --stale_budget;
                }
                // The list entry goes first, as it points at a key that the erase frees.
                by_use_.pop_back();
                entries_.erase(it);
            }
        }
        std::size_t size() const { return entries_.size(); }

    private:
        using Order = std::list<const std::string*>;
        struct Entry {
            V value{};
            std::uint64_t last_used = 0;
            Order::iterator place;
        };
        void touch(Entry& entry, std::uint64_t frame) {
            entry.last_used = frame;
            // Moves the list node itself: nothing is allocated and `entry.place` stays valid.
            by_use_.splice(by_use_.begin(), by_use_, entry.place);
        }
        // Keys stay where they are in the map's nodes, so the order points
        // at them.
        std::unordered_map<std::string, Entry> entries_;
        Order by_use_;  // most recently used first
    };
    Cache<std::shared_ptr<const ShapedLine::Data>> lines;
    Cache<std::vector<WrapRow>> wraps;
    Cache<float> min_widths;
    Cache<std::shared_ptr<const TextLayout>> layouts;
    // Key buffers, one per cache (a layout's lookup spans its rows' ones).
    std::string line_key, wrap_key, min_width_key, layout_key;
    std::uint64_t frame = 0;
    static constexpr std::uint64_t kKeepFrames = 120;
    static constexpr std::size_t kMaxEntries = 8192;
    static constexpr std::size_t kStalePerFrame = 256;

    template <typename V>
    const V* find(Cache<V>& cache, const std::string& key) {
        return cache.find(key, frame);
    }
    template <typename V>
    void store(Cache<V>& cache, const std::string& key, V value) {
        cache.store(key, std::move(value), frame);
    }
    // After frame `frame - 1`: what it used stays.
    template <typename V>
    void drop_unused(Cache<V>& cache) {
        // Guards against wrapping below zero in the first frames; with 0 nothing counts as stale.
        // At frame 300, entries last used before frame 180 do.
        const std::uint64_t stale = frame > kKeepFrames ? frame - kKeepFrames : 0;
        cache.drop(frame - 1, stale, kMaxEntries, kStalePerFrame);
    }

    Impl() {
        // 72 dpi: a point is a pixel, so fractional pixel sizes work and
        // widths do not depend on the screen.
        device.setDotsPerMeterX(2835);
        // 72 dots per inch over 0.0254 metres is 2834.6, rounded.
        device.setDotsPerMeterY(2835);
    }

    // Gives the font for a run, made once per family, weight, slant and size. The reference holds
    // until `load_fonts_from` clears the map.
    const QFont& qfont(const Font& f, float line_size) {
        // A run may bring its own size; zero or less means the line's.
        float size = f.size > 0 ? f.size : line_size;
        std::string key = fmt::format("{}|{}|{}|{}", f.family, f.weight.value, f.italic, size);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        QFont q;
        // The families after the first fill in for characters, or a whole family, that it lacks.
        q.setFamilies({to_qstring(f.family), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Color Emoji")});
        // Qt does not accept a point size of zero or less.
        q.setPointSizeF(std::max(1.0f, size));
        q.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f.weight.value, 100, 900)));
        q.setItalic(f.italic);
        q.setHintingPreference(QFont::PreferNoHinting);
        q.setStyleStrategy(QFont::PreferAntialias);
        return fonts.emplace(std::move(key), q).first->second;
    }

    // A laid-out QTextLayout for the text with the runs' fonts.
    std::unique_ptr<QTextLayout> make_layout(
        const Decoded& d, const Font& font, float size, std::span<const TextRun> runs, bool wrap,
        float width, QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere) {
        auto layout = std::make_unique<QTextLayout>(d.qs, qfont(font, size), &device);
        QTextOption opt;
        opt.setWrapMode(wrap ? mode : QTextOption::NoWrap);
        opt.setUseDesignMetrics(true);
        layout->setTextOption(opt);
        layout->setCacheEnabled(true);
        QList<QTextLayout::FormatRange> formats;
        std::size_t pos = 0;
        std::size_t n = d.utf16_of_byte.size() - 1;
        // Runs count bytes and Qt counts UTF-16 units, so both ends go through the map. Text after
        // the last run keeps the layout's own font, and runs past the text are ignored.
        for (const auto& r : runs) {
            if (pos >= n) break;
            std::size_t end = std::min(n, pos + r.len);
            QTextLayout::FormatRange fr;
            fr.start = static_cast<int>(d.utf16_of_byte[pos]);
            fr.length = static_cast<int>(d.utf16_of_byte[end]) - fr.start;
            fr.format.setFont(qfont(r.font, size));
            if (fr.length > 0) formats.append(fr);
            pos = end;
        }
        layout->setFormats(formats);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            // Without wrapping the width is simply too large to matter. A newline does not split
            // the line either, as `decode` has replaced it.
            line.setLineWidth(wrap ? std::max(1.0f, width) : 1e7);
            // Lines all sit at the origin, since callers place rows themselves and read just
            // widths and text ranges here.
            line.setPosition({0, 0});
            if (!wrap) break;
        }
        layout->endLayout();
        return layout;
    }
};

TextSystem::TextSystem() : impl_(std::make_unique<Impl>()) {}
TextSystem::~TextSystem() = default;

// Shapes one line without wrapping and works out what there is to draw: glyphs by colour,
// backgrounds, underlines and strikes.
ShapedLine TextSystem::shape_line(std::string_view text, const Font& font, float font_size,
                                  std::span<const TextRun> runs) {
    // Refers to the buffer in `impl_`, which is still unchanged when the result is stored under it
    // below.
    const std::string& key = cache_key(impl_->line_key, text, font, font_size, runs);
    if (auto* cached = impl_->find(impl_->lines, key)) return ShapedLine(*cached);

    auto data = std::make_shared<ShapedLine::Data>();
    data->text = std::string(text);
    data->font_size = font_size;
    Decoded d = decode(text);
    data->layout = impl_->make_layout(d, font, font_size, runs, false, 0);
    QTextLine line = data->layout->lineAt(0);
    data->width = static_cast<float>(line.naturalTextWidth());
    data->ascent = static_cast<float>(line.ascent());
    data->descent = static_cast<float>(line.descent());

    // Runs as drawn; text past the runs is black in the line's font.
    std::vector<TextRun> all(runs.begin(), runs.end());
    std::size_t covered = 0;
    for (const auto& r : all) covered += r.len;
    if (covered < text.size())
        all.push_back(TextRun{text.size() - covered, font, black(), {}, {}, false});
    std::size_t pos = 0;
    for (const auto& r : all) {
        if (pos >= text.size()) break;
        std::size_t end = std::min(text.size(), pos + r.len);
        int s16 = static_cast<int>(d.utf16_of_byte[pos]);
        int e16 = static_cast<int>(d.utf16_of_byte[end]);
        if (e16 > s16) {
            QColor color = to_qcolor(r.color);
            // The layout's formats carry fonts but no colours, so each run's glyphs are taken out
            // separately and paired with their colour.
            for (auto& g : data->layout->glyphRuns(s16, e16 - s16))
                data->glyphs.push_back({g, color});
            // `cursorToX` may move the position it is given to a valid one, so it gets copies.
            int a = s16, b = e16;
            float x0 = static_cast<float>(line.cursorToX(&a));
            float x1 = static_cast<float>(line.cursorToX(&b));
            // In right-to-left text the end lies left of the start.
            if (x1 < x0) std::swap(x0, x1);
            if (r.background) data->backgrounds.push_back({x0, x1, to_qcolor(*r.background)});
            QFontMetricsF fm(impl_->qfont(r.font, font_size), &impl_->device);
            if (r.underline) {
                // Measured from the line's top: the baseline lies at the ascent, and the underline
                // at least one pixel below it.
                float y = data->ascent + std::max(1.0f, static_cast<float>(fm.underlinePos()));
                data->decorations.push_back({x0, x1, y, r.underline->thickness,
                                             to_qcolor(r.underline->color), r.underline->wavy});
            }
            if (r.strikethrough) {
                // The strike position counts upwards from the baseline, hence the minus.
                float y = data->ascent - static_cast<float>(fm.strikeOutPos());
                data->decorations.push_back({x0, x1, y, 1.0f, color, false});
            }
        }
        pos = end;
    }
    // The maps are moved out last, as the loop above still reads them.
    data->utf16_of_byte = std::move(d.utf16_of_byte);
    data->byte_of_utf16 = std::move(d.byte_of_utf16);
    std::shared_ptr<const ShapedLine::Data> shared = std::move(data);
    impl_->store(impl_->lines, key, shared);
    return ShapedLine(std::move(shared));
}

std::vector<WrapRow> TextSystem::wrap_line(std::string_view text, const Font& font, float font_size,
                                           std::span<const TextRun> runs, float wrap_width) {
    // An empty line still takes one row.
    if (text.empty()) return {WrapRow{0, 0}};
    const std::string& key = cache_key(impl_->wrap_key, text, font, font_size, runs, wrap_width);
    if (auto* cached = impl_->find(impl_->wraps, key)) return *cached;
    Decoded d = decode(text);
    auto layout = impl_->make_layout(d, font, font_size, runs, true, wrap_width);
    std::vector<WrapRow> rows;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        auto s16 = static_cast<std::size_t>(line.textStart());
        auto e16 = static_cast<std::size_t>(line.textStart() + line.textLength());
        // Keeps Qt's offsets within the map before they are used as indices.
        s16 = std::min(s16, d.byte_of_utf16.size() - 1);
        e16 = std::min(e16, d.byte_of_utf16.size() - 1);
        std::size_t s = d.byte_of_utf16[s16], e = d.byte_of_utf16[e16];
        // A row starts where the one before it ended, so that the rows join without gaps or
        // overlaps: "hello world" broken at byte 6 gives 0 to 6 and 6 to 11.
        if (!rows.empty()) s = rows.back().end;
        // A row that would hold no bytes is left out.
        if (e <= s) continue;
        rows.push_back({s, e});
    }
    if (rows.empty()) rows.push_back({0, text.size()});
    // The last row reaches to the end, so that no trailing bytes are lost.
    rows.back().end = text.size();
    impl_->store(impl_->wraps, key, rows);
    return rows;
}

// Splits the text at newlines, wraps each line if a width is given, and shapes each row. Both the
// rows and the whole layout are cached.
std::shared_ptr<const TextLayout> TextSystem::layout_text(std::string_view text, const Font& font,
                                                          float font_size,
                                                          std::span<const TextRun> runs,
                                                          std::optional<float> wrap_width) {
    {
        const std::string& key = cache_key(impl_->layout_key, text, font, font_size, runs,
                                           wrap_width ? *wrap_width : -1.0f);
        if (auto* cached = impl_->find(impl_->layouts, key)) return *cached;
    }
    auto layout = std::make_shared<TextLayout>();
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        // Cut twice on the way down: here to the line, below to the row, each time counting from
        // the new start.
        auto line_runs = slice_runs(runs, start, end);
        // Empty lines skip wrapping and get one empty row, which keeps their height.
        if (wrap_width && !line.empty()) {
            for (const WrapRow& row : wrap_line(line, font, font_size, line_runs, *wrap_width)) {
                auto row_runs = slice_runs(line_runs, row.start, row.end);
                ShapedLine shaped = shape_line(line.substr(row.start, row.end - row.start), font,
                                               font_size, row_runs);
                layout->widest = std::max(layout->widest, shaped.width());
                // The row's start counts from the beginning of the whole text, which is what
                // `Text::paint` needs to find its runs.
                layout->rows.push_back({std::move(shaped), start + row.start});
            }
        } else {
            ShapedLine shaped = shape_line(line, font, font_size, line_runs);
            layout->widest = std::max(layout->widest, shaped.width());
            layout->rows.push_back({std::move(shaped), start});
        }
        // Tested after the line is added, so "a\n" gives two rows, the second one empty.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    std::shared_ptr<const TextLayout> shared = std::move(layout);
    // The layout's buffer still holds its key here: the calls above wrote into those of the other
    // caches.
    impl_->store(impl_->layouts, impl_->layout_key, shared);
    return shared;
}

float TextSystem::min_content_width(std::string_view text, const Font& font, float font_size,
                                    std::span<const TextRun> runs) {
    if (text.empty()) return 0;
    const std::string& key = cache_key(impl_->min_width_key, text, font, font_size, runs);
    if (auto* cached = impl_->find(impl_->min_widths, key)) return *cached;
    Decoded d = decode(text);
    // At a width of 1 with breaks at word boundaries alone, words land on lines of their own, so
    // the widest line is the longest unbreakable piece.
    auto layout = impl_->make_layout(d, font, font_size, runs, true, 1, QTextOption::WordWrap);
    float widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, static_cast<float>(layout->lineAt(i).naturalTextWidth()));
    impl_->store(impl_->min_widths, key, widest);
    return widest;
}

FontMetrics TextSystem::metrics(const Font& font, float font_size) {
    QFontMetricsF fm(impl_->qfont(font, font_size), &impl_->device);
    return {static_cast<float>(fm.ascent()), static_cast<float>(fm.descent()),
            static_cast<float>(fm.lineSpacing()), static_cast<float>(fm.averageCharWidth())};
}

namespace {

// The font database belongs to the process and keeps what is added to it
// until the process ends, while every App has its own text system: each
// font file goes in once, and later loads reuse the answer.
bool add_font_once(const QString& file) {
    // Shared by the text systems of the process, which may live on different threads, hence the
    // lock.
    static std::mutex mu;
    static std::map<QString, bool> added;
    std::lock_guard lock(mu);
    // The canonical path makes a file reached through a link or another spelling of its folder
    // count once. A failure is remembered too and not tried again.
    auto [it, inserted] = added.try_emplace(QFileInfo(file).canonicalFilePath(), false);
    if (inserted) it->second = QFontDatabase::addApplicationFont(file) >= 0;
    return it->second;
}

}  // namespace

core::Result<int> TextSystem::load_fonts_from(const std::string& folder) {
    QDir dir(to_qstring(folder));
    if (!dir.exists()) return core::fail(fmt::format("Font folder \"{}\" does not exist", folder));
    int loaded = 0;
    for (const QString& name :
         dir.entryList({"*.ttf", "*.otf", "*.ttc"}, QDir::Files, QDir::Name)) {
        // Counts usable files, including those added by an earlier call.
        if (add_font_once(dir.filePath(name))) ++loaded;
    }
    // Fonts and answers found earlier may rest on a fallback for a family that has just arrived.
    impl_->fonts.clear();
    impl_->families.clear();
    return loaded;
}

bool TextSystem::has_family(const std::string& family) const {
    // Inserts a placeholder and asks the database just for a new name. A "no" stays until fonts
    // are loaded again.
    auto [it, inserted] = impl_->families.try_emplace(family, false);
    if (inserted) it->second = QFontDatabase::hasFamily(to_qstring(family));
    return it->second;
}

void TextSystem::finish_frame() {
    Impl& m = *impl_;
    // Comes before the drops: they protect what frame `frame - 1` used, which is the one just
    // finished, and that subtraction needs a count of at least 1.
    ++m.frame;
    // The limit and the stale budget apply to each cache on its own.
    m.drop_unused(m.lines);
    m.drop_unused(m.wraps);
    m.drop_unused(m.min_widths);
    m.drop_unused(m.layouts);
}

std::size_t TextSystem::cached_lines() const {
    return impl_->lines.size();
}

// ---- ShapedLine ----

float ShapedLine::width() const {
    // A line without data answers like an empty one, here and in the functions below.
    return data_ ? data_->width : 0;
}
float ShapedLine::ascent() const {
    return data_ ? data_->ascent : 0;
}
float ShapedLine::descent() const {
    return data_ ? data_->descent : 0;
}
float ShapedLine::font_size() const {
    return data_ ? data_->font_size : 0;
}
std::size_t ShapedLine::len() const {
    return data_ ? data_->text.size() : 0;
}

const std::string& ShapedLine::text() const {
    // Static, so that a reference to it can be returned.
    static const std::string empty;
    return data_ ? data_->text : empty;
}

// The x of the cursor before the byte at the index; an index at or past the end gives the full
// width.
float ShapedLine::x_for_index(std::size_t byte_index) const {
    if (!data_ || data_->text.empty()) return 0;
    const std::string& t = data_->text;
    if (byte_index >= t.size()) return data_->width;
    // Steps back from inside a character to its first byte: index 1 in "é" counts as 0.
    while (byte_index > 0 && (static_cast<unsigned char>(t[byte_index]) & 0xc0) == 0x80)
        --byte_index;
    int cursor = static_cast<int>(data_->utf16_of_byte[byte_index]);
    return static_cast<float>(data_->layout->lineAt(0).cursorToX(&cursor));
}

// Finds the gap between characters nearest to x, as for placing a caret. With left-to-right
// characters 10 pixels wide, 14 gives the gap after the first and 16 the one after the second.
// Outside the line it gives the near end.
std::size_t ShapedLine::index_for_x(float x) const {
    if (!data_ || data_->text.empty()) return 0;
    if (x <= 0) return 0;
    if (x >= data_->width) return data_->text.size();
    int c = data_->layout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    c = std::clamp(c, 0, static_cast<int>(data_->byte_of_utf16.size()) - 1);
    return data_->byte_of_utf16[static_cast<std::size_t>(c)];
}

// Finds the character under x, not the nearest gap: with the same widths, 16 gives the second
// character. Outside the line there is none.
std::optional<std::size_t> ShapedLine::index_at_x(float x) const {
    if (!data_ || data_->text.empty() || x < 0 || x >= data_->width) return std::nullopt;
    int c = data_->layout->lineAt(0).xToCursor(x, QTextLine::CursorOnCharacter);
    c = std::clamp(c, 0, static_cast<int>(data_->byte_of_utf16.size()) - 1);
    std::size_t b = data_->byte_of_utf16[static_cast<std::size_t>(c)];
    // The map's last entry is the text's length, which is not the index of a byte.
    return std::min(b, data_->text.size() - 1);
}

// Cuts runs to a byte range, with the result counting from `start`: of two runs of 5 bytes, the
// range 3 to 7 leaves 2 and 2. Where the runs end early, the result covers less than the range.
std::vector<TextRun> slice_runs(std::span<const TextRun> runs, std::size_t start, std::size_t end) {
    std::vector<TextRun> out;
    std::size_t pos = 0;
    for (const auto& r : runs) {
        std::size_t rs = pos, re = pos + r.len;
        pos = re;
        std::size_t s = std::max(rs, start), e = std::min(re, end);
        // Runs outside the range, and empty ones, leave nothing behind.
        if (e <= s) continue;
        TextRun cut = r;
        cut.len = e - s;
        out.push_back(std::move(cut));
    }
    return out;
}

}  // namespace ombrix::ui
