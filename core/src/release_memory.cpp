#include "ombrix/core/release_memory.hpp"

// Any C library header says which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ombrix::core {

void release_free_memory() {
#if defined(__GLIBC__)
    // Every arena, not only the calling thread's: the pool threads free
    // what the interface thread allocated and the other way round.
    ::malloc_trim(0);
#endif
}

}  // namespace ombrix::core
