#pragma once

#include <QtCore/QString>
#include <string>

namespace ombrix::platform_app {

// Our text is UTF-8; Qt's is UTF-16.
inline QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace ombrix::platform_app
