#pragma once

#include <string>

namespace ombrix::canvas {

// Appends a 32-bit float as the canvas files and exports write it: the
// shortest decimal that reads back to the same float, in plain notation with
// at least one digit after the point ("260.0", "-12.5", "0.25") when its
// magnitude is 0 or in [1e-6, 1e13), else in exponent notation ("1e+13").
// Infinities become ±3.4028235e+38 and NaN 0.0, so the text always reads
// back as a number.
void append_canvas_float(std::string& out, float value);

// The shortest decimal that reads back to the same double, in plain
// notation without exponent and without a trailing ".0" ("2", "1.5",
// "1000", "0.00025"). Precondition: the value is finite.
std::string plain_decimal(double value);

}  // namespace ombrix::canvas
