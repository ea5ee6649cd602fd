/*
 * Decompresses the input as it stands, which may fail, and then checks that compressing and
 * decompressing it gives it back.
 */
#include "common/packet/quicklz.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace com::zentravox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Byte_View input(data, size);
    // The size is the input's own claim, so the buffer is held to 1 MiB.
    if (const auto header = qlz_read_header(input); header && header->size_decompressed <= 1 << 20) {
        Bytes text(header->size_decompressed);
        (void)qlz_decompress(input, text);
    }

    Bytes block;
    qlz_compress(input, block);
    Bytes restored(size);
    if (!qlz_decompress(block, restored) || !std::ranges::equal(restored, input)) std::abort();
    return 0;
}
