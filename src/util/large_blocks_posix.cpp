#include "util/large_blocks.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tomeliq {

void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
  // A fixed threshold also turns off glibc's raising of it.
  (void)mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace tomeliq
