#include "platform/backend/sdl/HeapTrim.h"

#include <cstdlib>  // before the test: it defines __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vaults {

void HeapTrim::Now() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapTrim::OneArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vaults
