#pragma once

#include <malloc.h>

#include <array>
#include <cstddef>
#include <cstdlib>

/// Present under a sanitizer, whose allocator takes the place of the C library's.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace com::zentravox::test {

/// Fills each of the calling thread's caches of small freed blocks. The C library keeps a few freed blocks of each size
/// for the thread that freed them and counts them as in use, so without this two readings of the same live heap could
/// differ by however many blocks those caches held at each: several KiB, depending only on the order of frees.
inline void fill_thread_cache() {
    constexpr std::size_t sizes = 64; // the cached sizes: blocks of 32 to 1040 bytes, 16 apart
    constexpr std::size_t each = 16;  // more than a cache holds of one size, so that each ends full
    std::array<void*, sizes * each> blocks{};
    for (std::size_t size = 0; size < sizes; ++size) {
        for (std::size_t i = 0; i < each; ++i) blocks[size * each + i] = std::malloc(16 * size + 24);
    }
    asm volatile("" : : "r"(blocks.data()) : "memory"); // keeps the compiler from pairing and dropping them
    for (void* block : blocks) std::free(block);
}

/// The bytes that the process has allocated and not freed. Other threads' caches still count, so a reading taken while
/// they free is only as steady as they are.
inline std::size_t heap_in_use() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    fill_thread_cache();
    const auto heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace com::zentravox::test
