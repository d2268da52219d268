#include "main/allocator.hpp"

#include <malloc.h>

namespace ombrix::app {

void configure_allocator() {
    constexpr int kHeapGrowthStep = 64 << 20;
    mallopt(M_TOP_PAD, kHeapGrowthStep);
}

}  // namespace ombrix::app
