// For processors on which we use no AES instructions. Nothing gets past `cpu_aes_supported` to the rest.
#include <cstdlib>

#include "crypto_backend/aesni/aes_instructions.hpp"

namespace com::zentravox {

bool cpu_aes_supported() {
    return false;
}

void aes_instructions::expand(const std::uint8_t*, cpu_aes_key&) {
    std::abort();
}
void aes_instructions::derive_decryption_keys(cpu_aes_key&) {
    std::abort();
}
void aes_instructions::encrypt(const cpu_aes_key&, const std::uint8_t*, std::uint8_t*) {
    std::abort();
}
void aes_instructions::decrypt(const cpu_aes_key&, const std::uint8_t*, std::uint8_t*) {
    std::abort();
}

} // namespace com::zentravox
