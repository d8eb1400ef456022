// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table of a megabyte or more, written once right after it is allocated, takes a page fault
// for each fresh 4 KiB page on first write: several microseconds each on a virtual machine,
// hundreds of them. Asking the kernel for the pages in one call costs a fraction of that.
//   std::vector<Row> rows;  rows.reserve(n);
//   PrepareForWriting(rows.data(), n * sizeof(Row));  // then fill the rows
#include <cstddef>

namespace vemtra {

// Maps the whole pages inside [begin, begin + bytes) writable now. Only a hint: where the
// kernel cannot (before Linux 5.14) the pages fault in as they are written, as without it.
void PrepareForWriting(void* begin, std::size_t bytes);

}  // namespace vemtra
