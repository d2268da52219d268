/*
 * Loads images from files or bytes and produces pixels at the size and tint asked for. Decoding
 * keeps either an SVG renderer or a premultiplied raster, and rasterized draws from whichever is
 * present and caches the result. fit_image places a natural size inside a box.
 */
#include "ombrix/ui/image.hpp"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtSvg/QSvgRenderer>
#include <algorithm>

#include <fmt/format.h>

#include "image_internal.hpp"
#include "qt_support.hpp"

namespace ombrix::ui {

namespace {

// Without a matching hint, only the first 512 bytes are searched, so a tag behind a longer
// preamble is missed.
bool looks_like_svg(std::string_view bytes, std::string_view hint) {
    if (hint == "svg" || hint == "SVG") return true;
    std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 512));
    return head.find("<svg") != std::string_view::npos;
}

}  // namespace

RenderImage::RenderImage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RenderImage::~RenderImage() = default;

Size RenderImage::size() const {
    return impl_->size;
}
bool RenderImage::is_svg() const {
    return impl_->svg != nullptr;
}

core::Result<std::shared_ptr<const RenderImage>> RenderImage::load(const std::string& path) {
    QFile file(to_qstring(path));
    if (!file.open(QIODevice::ReadOnly))
        return core::fail(
            fmt::format("Failed to open image \"{}\": {}", path, from_qstring(file.errorString())));
    QByteArray bytes = file.readAll();
    auto dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto result =
        decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), ext);
    if (!result)
        return std::unexpected(
            std::move(result.error()).context(fmt::format("Failed to load image \"{}\"", path)));
    return result;
}

core::Result<std::shared_ptr<const RenderImage>> RenderImage::decode(std::string_view bytes,
                                                                     std::string_view hint) {
    auto impl = std::make_unique<Impl>();
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (looks_like_svg(bytes, hint)) {
        impl->svg = std::make_unique<QSvgRenderer>(data);
        if (!impl->svg->isValid()) return core::fail("Invalid SVG document");
        QSizeF s = impl->svg->defaultSize();
        // A document without a usable default size takes its natural size from the view box.
        if (s.isEmpty()) s = impl->svg->viewBoxF().size();
        impl->size = {static_cast<float>(s.width()), static_cast<float>(s.height())};
    } else {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        std::string fmt_hint(hint == "jpeg" ? "jpg" : hint);
        QImageReader reader(&buffer,
                            fmt_hint.empty() ? QByteArray() : QByteArray(fmt_hint.c_str()));
        // The content decides the format, so a wrong extension doesn't make a readable file fail.
        reader.setDecideFormatFromContent(true);
        QImage image = reader.read();
        if (image.isNull())
            return core::fail(
                fmt::format("Unreadable image: {}", from_qstring(reader.errorString())));
        impl->raster = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        impl->size = {static_cast<float>(image.width()), static_cast<float>(image.height())};
    }
    return std::shared_ptr<const RenderImage>(std::make_shared<RenderImage>(std::move(impl)));
}

// The returned reference points into the cache, so use it before the next call on the same image,
// which may evict or move entries.
const QImage& RenderImage::Impl::rasterized(int w, int h, std::optional<std::uint32_t> tint) const {
    // The flag keeps a tint of 0 apart from no tint, which would otherwise share a key.
    Key key{w, h, tint.value_or(0), tint.has_value()};
    for (auto& [k, img] : cache)
        if (k == key) return img;
    QImage out;
    if (svg) {
        // Sizes below 1 are raised to 1, because a QImage with no area is null and can't be
        // painted on.
        out = QImage(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        svg->render(&p);
    } else {
        out = raster.scaled(std::max(1, w), std::max(1, h), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    }
    if (tint) {
        QPainter p(&out);
        // SourceIn keeps the shape's alpha and replaces its color. The tint is packed with alpha
        // lowest while QColor wants it highest, so 0x11223344 becomes 0x44112233.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), QColor::fromRgba(((*tint & 0xff) << 24) | (*tint >> 8)));
    }
    // Evicts the oldest entry, not the least used. The check precedes the insert, so up to nine
    // images stay.
    if (cache.size() > 8) cache.erase(cache.begin());
    cache.emplace_back(key, std::move(out));
    return cache.back().second;
}

Bounds fit_image(Size natural, const Bounds& box) {
    if (natural.width <= 0 || natural.height <= 0) return box;
    // The smaller ratio keeps the whole image visible: 200x100 in a 100x100 box scales by 0.5 to
    // 100x50, centered 25 down. An empty natural size fills the box and avoids dividing by zero.
    float scale = std::min(box.size.width / natural.width, box.size.height / natural.height);
    Size s{natural.width * scale, natural.height * scale};
    return {{box.origin.x + (box.size.width - s.width) / 2,
             box.origin.y + (box.size.height - s.height) / 2},
            s};
}

}  // namespace ombrix::ui
