// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table of a megabyte or more, written once right after it is allocated, pays for each fresh
// 4 KiB page on first write: several microseconds each on a virtual machine (1.5 ms for 1 MiB
// measured here), where one 2 MiB huge page costs about a tenth of that. FreshPagesAllocator
// gives such tables 2 MiB-aligned blocks the kernel may back with huge pages; smaller ones come
// from the ordinary heap.
//   std::vector<Row, FreshPagesAllocator<Row>> rows;
//   rows.reserve(n);  // n * sizeof(Row) >= 512 KiB: one huge-page block
#include <cstddef>
#include <memory>
#include <new>

namespace vemtra {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Only a hint: where the kernel has no transparent huge pages, the block is ordinary memory.
void AdviseHugePages(void* begin, std::size_t bytes);

template <class T>
struct FreshPagesAllocator {
    using value_type = T;

    FreshPagesAllocator() = default;
    template <class U>
    FreshPagesAllocator(const FreshPagesAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = BlockBytes(n);
        if (bytes == 0) return std::allocator<T>{}.allocate(n);
        void* block = ::operator new (bytes, std::align_val_t{kHugePageBytes});
        AdviseHugePages(block, bytes);
        return static_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = BlockBytes(n);
        if (bytes == 0) return std::allocator<T>{}.deallocate(p, n);
        // The unsized form: clang before 16 declares no sized deallocation by default.
        ::operator delete (p, std::align_val_t{kHugePageBytes});
    }

    friend bool operator==(const FreshPagesAllocator&, const FreshPagesAllocator&) { return true; }

  private:
    // Whole huge pages for a table of a quarter of one or more; 0 for the ordinary heap.
    static std::size_t BlockBytes(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageBytes / 4) return 0;
        return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    }
};

}  // namespace vemtra
