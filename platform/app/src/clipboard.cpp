/*
 * Moves text, encoded images and file lists between standard strings and Qt's clipboard. A write
 * hands its data to Qt, then reads the clipboard back and compares, so success means the content
 * is really held there. Reads fetch the current data anew and give an empty result when the wanted
 * kind is absent. The class keeps no state: its instances all work on the one clipboard of the
 * process.
 */
#include "ombrix/platform_app/clipboard.hpp"

#include "qt_text.hpp"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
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
// The order is also the reading preference: when a program offers several encodings, the first row
// with non-empty bytes wins, so PNG is taken before JPEG.
constexpr std::array<Format, 6> kFormats = {{{"png", "image/png"},
                                             {"jpg", "image/jpeg"},
                                             {"gif", "image/gif"},
                                             {"webp", "image/webp"},
                                             {"bmp", "image/bmp"},
                                             {"svg", "image/svg+xml"}}};

// The application's clipboard; none without a running GUI application
// (Qt would warn and hand out nothing usable).
QClipboard* system_clipboard() {
    // The cast gives null both when no application object exists and when it is a console-only
    // QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// The returned object belongs to the clipboard and can go away when the content changes, so
// callers fetch it again after a write and do not store it.
const QMimeData* clipboard_data() {
    QClipboard* clipboard = system_clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

core::VoidResult no_clipboard() {
    return core::fail("No system clipboard: the program runs without a display connection");
}

// After a write the clipboard must offer the written format; a platform
// that could not take ownership of the selection leaves the old content.
core::VoidResult check_taken(const QString& mime, const QByteArray& expected) {
    const QMimeData* data = clipboard_data();
    // The bytes are compared as well as the type, since an older image of the same type left on
    // the clipboard would pass a check of the type alone.
    if (!data || !data->hasFormat(mime) || data->data(mime) != expected) {
        return core::fail("The system clipboard refused the copy");
    }
    return {};
}

}  // namespace

Clipboard::Clipboard() = default;

core::VoidResult Clipboard::write_text(const std::string& text) {
    QClipboard* clipboard = system_clipboard();
    if (!clipboard) return no_clipboard();
    const QString value = q(text);
    clipboard->setText(value);
    const QMimeData* data = clipboard->mimeData();
    // The comparison uses the converted QString, not the caller's bytes, so malformed UTF-8 that
    // was replaced during conversion does not count as a refusal.
    if (!data || !data->hasText() || data->text() != value) {
        return core::fail("The system clipboard refused the copy");
    }
    return {};
}

std::optional<std::string> Clipboard::read_text() const {
    const QMimeData* data = clipboard_data();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

core::VoidResult Clipboard::write_image(const ClipboardImage& image) {
    QClipboard* clipboard = system_clipboard();
    if (!clipboard) return no_clipboard();
    // This function owns the object until setMimeData takes it over, which is why the early return
    // for an unknown format has to delete it.
    auto* data = new QMimeData();
    QByteArray bytes(image.bytes.data(), static_cast<qsizetype>(image.bytes.size()));
    const char* mime = nullptr;
    // "jpeg" is accepted as a second spelling and stored as image/jpeg; reading it back reports
    // "jpg". Matching is case-sensitive, so "PNG" is refused.
    for (const auto& f : kFormats)
        if (image.format == f.name || (image.format == "jpeg" && std::string(f.name) == "jpg"))
            mime = f.mime;
    if (!mime) {
        delete data;
        return core::fail("Unsupported clipboard image format \"" + image.format + "\"");
    }
    data->setData(mime, bytes);
    QImage decoded;
    // The decoded picture is an addition for programs that ask for a plain image. Bytes Qt cannot
    // decode are still offered under their MIME type.
    if (image.format != "svg" && decoded.loadFromData(bytes)) data->setImageData(decoded);
    clipboard->setMimeData(data);
    return check_taken(QString::fromLatin1(mime), bytes);
}

std::optional<ClipboardImage> Clipboard::read_image() const {
    const QMimeData* data = clipboard_data();
    if (!data) return std::nullopt;
    for (const auto& f : kFormats) {
        if (data->hasFormat(f.mime)) {
            QByteArray bytes = data->data(f.mime);
            // A type that is announced but delivers no bytes is skipped, and the search goes on
            // with the next row.
            if (!bytes.isEmpty()) return ClipboardImage{bytes.toStdString(), f.name};
        }
    }
    // Reached when no known encoding had bytes, for instance when a program offers just a bitmap;
    // it is then encoded here.
    if (!data->hasImage()) return std::nullopt;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ClipboardImage{out.toStdString(), "png"};
}

core::VoidResult Clipboard::write_files(const std::vector<std::string>& paths) {
    QClipboard* clipboard = system_clipboard();
    if (!clipboard) return no_clipboard();
    auto* data = new QMimeData();
    QList<QUrl> urls;
    for (const auto& p : paths) urls.append(QUrl::fromLocalFile(q(p)));
    data->setUrls(urls);
    clipboard->setMimeData(data);
    const QMimeData* held = clipboard_data();
    if (!held || held->urls() != urls) return core::fail("The system clipboard refused the copy");
    return {};
}

std::vector<std::string> Clipboard::read_files() const {
    std::vector<std::string> out;
    const QMimeData* data = clipboard_data();
    if (!data || !data->hasUrls()) return out;
    // Web links are URLs too and are dropped, so the result can be empty even though the clipboard
    // has URLs.
    for (const QUrl& u : data->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

}  // namespace ombrix::platform_app
