#include "qt_support.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <memory>

namespace ombrix::ui {

void ensure_gui_application() {
    if (QCoreApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    // The application object lives for the rest of the process and is
    // never destroyed: tearing Qt down during static destruction crashes.
    static int argc = 1;
    static char name[] = "ombrix";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

std::string bundled_fonts_dir() {
    return OMBRIX_FONTS_DIR;
}

QString to_qstring(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string from_qstring(const QString& s) {
    return s.toStdString();
}

}  // namespace ombrix::ui
