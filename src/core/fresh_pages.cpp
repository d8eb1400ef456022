// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fresh_pages.h"

#include <sys/mman.h>

namespace vemtra {

// Requests huge pages through madvise, ignoring failure because a refused hint leaves the block
// usable.
void AdviseHugePages(void* begin, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    (void)madvise(begin, bytes, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace vemtra
