/*
 * Passes files, folders and addresses to the desktop through Qt and turns a refusal into an error
 * that names the path or address. Existence or scheme is checked before anything is launched.
 * Success means the desktop accepted the request, not that a program has shown the result.
 */
#include "ombrix/platform_app/desktop.hpp"

#include "qt_text.hpp"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QFileDialog>

#if defined(OMBRIX_HAVE_QTDBUS)
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#endif

namespace ombrix::platform_app {

core::VoidResult open_path(const std::string& path) {
    QFileInfo info(q(path));
    if (!info.exists()) return core::fail("Cannot open \"" + path + "\": it does not exist");
    // A relative path is resolved against the working directory first, because the file URL has to
    // carry a full path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return core::fail("No program opened \"" + path + "\"");
    return {};
}

core::VoidResult open_url(const std::string& url) {
    QUrl u(q(url), QUrl::StrictMode);
    if (!u.isValid()) return core::fail("Invalid address \"" + url + "\"");
    QString scheme = u.scheme().toLower();
    // An address without a scheme, such as "notes.md", has an empty one here and is refused like
    // any unlisted scheme.
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "file")
        return core::fail("Refusing to open \"" + url + "\": unsupported address type");
    if (!QDesktopServices::openUrl(u)) return core::fail("No program opened \"" + url + "\"");
    return {};
}

core::VoidResult reveal_in_file_manager(const std::string& path) {
    QFileInfo info(q(path));
    if (!info.exists()) return core::fail("Cannot reveal \"" + path + "\": it does not exist");
#if defined(OMBRIX_HAVE_QTDBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems");
        // ShowItems expects a list of file URIs and a startup id, which is left empty.
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // The caller's thread waits for up to 3 seconds. An error reply or a timeout is not
        // reported; control falls through to opening the folder.
        QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) return {};
    }
#endif
    // A directory is opened itself, while for a file such as "/a/b.md" it is the parent "/a".
    QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return core::fail("No file manager could show \"" + path + "\"");
    return {};
}

std::string documents_dir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    return dir.toStdString();
}

std::optional<std::string> pick_folder(const std::string& title, const std::string& start_dir) {
    QString dir = QFileDialog::getExistingDirectory(
        nullptr, q(title), q(start_dir.empty() ? documents_dir() : start_dir));
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
}

}  // namespace ombrix::platform_app
