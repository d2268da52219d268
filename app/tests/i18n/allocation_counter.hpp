#pragma once

#include <cstddef>

namespace ombrix::app::testing {

// Number of calls to the global operator new in this test program so far.
size_t allocation_count();

}  // namespace ombrix::app::testing
