#pragma once

#include <QtGui/QImage>

#include <algorithm>
#include <cstdlib>

namespace ombrix::app::testing {

// The largest difference of one colour channel between two pictures of the
// same size, over every pixel: 0 when they are equal.
inline int largest_channel_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

}  // namespace ombrix::app::testing
