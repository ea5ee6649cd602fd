#pragma once

#include "crypto_backend/aesni/aes_instructions.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

// AES on the processor's own instructions, as a libtomcrypt cipher. Ask `cpu_aes_supported` before using any of it
// but `aes_encryptor`. All operations answer libtomcrypt's error codes.
namespace com::zentravox {

/// The "key length" with which `cpu_aes_setup` copies an expanded `cpu_aes_key` instead of expanding a key.
inline constexpr int cpu_aes_import_key_length = 504;

/// Takes the place of libtomcrypt's software cipher: it has the same name, "rijndael", and the same identifier.
extern const ltc_cipher_descriptor cpu_rijndael_desc;

/// The same cipher under a name of its own, "cpurijndael".
extern const ltc_cipher_descriptor cpurijndael_desc;

/// The fastest AES on this processor, whichever it is, for modes that only encrypt blocks and take a new key for each
/// message. It needs no registration, and has only `setup` and `ecb_encrypt`.
const ltc_cipher_descriptor& aes_encryptor();

/// Expands a key of 16, 24 or 32 bytes once, for callers that import it into many cipher states.
int cpu_aes_expand_key(const unsigned char* key, int keylen, cpu_aes_key* schedule);

int cpu_aes_setup(const unsigned char* key, int keylen, int num_rounds, symmetric_key* skey);
int cpu_aes_ecb_encrypt(const unsigned char* pt, unsigned char* ct, symmetric_key* skey);
int cpu_aes_ecb_decrypt(const unsigned char* ct, unsigned char* pt, symmetric_key* skey);
int cpu_aes_test();
void cpu_aes_done(symmetric_key* skey);

/// Recommends 16 bytes for every request of at least that size.
int cpu_aes_keysize(int* keysize);

} // namespace com::zentravox
