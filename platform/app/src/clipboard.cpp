#include "ombrix/platform_app/clipboard.hpp"

#include "qt_text.hpp"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <array>

namespace ombrix::platform_app {

namespace {

struct Format {
    const char* name;
    const char* mime;
};
constexpr std::array<Format, 6> kFormats = {{{"png", "image/png"},
                                             {"jpg", "image/jpeg"},
                                             {"gif", "image/gif"},
                                             {"webp", "image/webp"},
                                             {"bmp", "image/bmp"},
                                             {"svg", "image/svg+xml"}}};

}  // namespace

Clipboard::Clipboard() = default;

void Clipboard::write_text(const std::string& text) {
    QGuiApplication::clipboard()->setText(q(text));
}

std::optional<std::string> Clipboard::read_text() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

core::VoidResult Clipboard::write_image(const ClipboardImage& image) {
    auto* data = new QMimeData();
    QByteArray bytes(image.bytes.data(), static_cast<qsizetype>(image.bytes.size()));
    const char* mime = nullptr;
    for (const auto& f : kFormats)
        if (image.format == f.name || (image.format == "jpeg" && std::string(f.name) == "jpg"))
            mime = f.mime;
    if (!mime) {
        delete data;
        return core::fail("Unsupported clipboard image format \"" + image.format + "\"");
    }
    data->setData(mime, bytes);
    QImage decoded;
    if (image.format != "svg" && decoded.loadFromData(bytes)) data->setImageData(decoded);
    QGuiApplication::clipboard()->setMimeData(data);
    return {};
}

std::optional<ClipboardImage> Clipboard::read_image() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return std::nullopt;
    for (const auto& f : kFormats) {
        if (data->hasFormat(f.mime)) {
            QByteArray bytes = data->data(f.mime);
            if (!bytes.isEmpty()) return ClipboardImage{bytes.toStdString(), f.name};
        }
    }
    if (!data->hasImage()) return std::nullopt;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ClipboardImage{out.toStdString(), "png"};
}

void Clipboard::write_files(const std::vector<std::string>& paths) {
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const auto& p : paths) urls.append(QUrl::fromLocalFile(q(p)));
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
}

std::vector<std::string> Clipboard::read_files() const {
    std::vector<std::string> out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

}  // namespace ombrix::platform_app
