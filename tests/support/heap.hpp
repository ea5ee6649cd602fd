#pragma once

#include <malloc.h>

#include <cstddef>

/// Present under a sanitizer, whose allocator takes the place of the C library's.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace com::zentravox::test {

/// The bytes that the process has allocated and not freed.
inline std::size_t heap_in_use() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const auto heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace com::zentravox::test
