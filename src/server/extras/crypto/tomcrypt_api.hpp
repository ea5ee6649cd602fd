#pragma once

#include "crypto_backend/aesni/tomcrypt.hpp"

// A flat interface over libtomcrypt that makes the choices for its callers: the cipher is "rijndael" and the generator
// "yarrow". Call `tc_register` first. Unless it says otherwise, a function answers libtomcrypt's error code, 0 for
// success, or a `Tc_Error`. A length that is passed by pointer goes in as the room and comes out as what was written.
//
// Generators, counter states and keys belong to the caller, who uses each from one thread at a time and releases it
// with its `_free` function. A failed creation leaves a null pointer, which that function ignores.
namespace com::zentravox {

enum Tc_Error : int {
    tc_cipher_not_registrable = -2,
    tc_prng_not_registrable = -3,
    tc_hash_not_registrable = -4,
    tc_cipher_unregistered = -5,
    tc_prng_unregistered = -6,
    tc_hash_unregistered = -7,
    tc_invalid_block_size = -8,
    tc_out_of_memory = -9,
    tc_invalid_length = -10,
    tc_read_failed = -11,
};

int tc_register();
const char* tc_error_to_string(int code);

/// @name The index of an algorithm in libtomcrypt's tables, or a `Tc_Error`
/// @{
int tc_cipher_rijndael();
int tc_prng_yarrow();
int tc_hash_sha256();
int tc_hash_sha512();
/// @}

/// @name A generator, seeded by the system
/// @{
int tc_prng_create(prng_state** prng);
/// Answers the number of bytes written.
int tc_prng_read(unsigned char* out, int length, prng_state* prng);
int tc_prng_free(prng_state* prng);
/// @}

/// @name AES-256 in counter mode, with a key of 32 bytes and a counter block of 16
/// @{
int tc_ctr_create(const unsigned char* key, const unsigned char* counter, symmetric_CTR** state);
int tc_ctr_create_big_endian(const unsigned char* key, const unsigned char* counter, symmetric_CTR** state);
int tc_ctr_encrypt(const unsigned char* in, unsigned char* out, int length, symmetric_CTR* state);
int tc_ctr_decrypt(const unsigned char* in, unsigned char* out, int length, symmetric_CTR* state);
int tc_ctr_set_iv(const unsigned char* counter, int length, symmetric_CTR* state);
int tc_ctr_free(symmetric_CTR* state);
/// @}

/// @name Elliptic curves, in libtomcrypt's own formats
/// @{
int tc_ecc_make_key(prng_state* prng, int size_in_bytes, ecc_key** key);
int tc_ecc_export(unsigned char* out, unsigned long* out_length, int public_only, ecc_key* key);
/// Without `allocate` it fills the object that `*key` points to.
int tc_ecc_import(const unsigned char* in, unsigned long length, ecc_key** key, int allocate);
int tc_ecc_encrypt_key(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length,
                       prng_state* prng, ecc_key* key);
int tc_ecc_decrypt_key(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length,
                       ecc_key* key);
int tc_ecc_sign_hash(const unsigned char* hash, unsigned long hash_length, unsigned char* out,
                     unsigned long* out_length, prng_state* prng, ecc_key* key);
/// Sets `status` to 1 for a valid signature.
int tc_ecc_verify_hash(const unsigned char* signature, unsigned long signature_length, const unsigned char* hash,
                       unsigned long hash_length, int* status, ecc_key* key);
int tc_ecc_free(ecc_key* key);
/// @}

int tc_base64_encode(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length);
int tc_base64_decode(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length);
int tc_sha256_memory(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length);
int tc_sha512_memory(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length);

/// Answers the number of bytes that it put into the buffer: 0 at the end, and less on failure.
using Tc_Read_Callback = int (*)(void* user, unsigned char* buffer, int room);
int tc_sha1_stream(Tc_Read_Callback read, void* user, unsigned char* out, unsigned long* out_length);

/// PBKDF2 with HMAC-SHA-512. The password and the salt may be empty; at least one iteration is required.
int tc_pbkdf2_sha512(const unsigned char* password, unsigned long password_length, const unsigned char* salt,
                     unsigned long salt_length, int iterations, unsigned char* out, unsigned long* out_length);

/// RSASSA-PSS with SHA-1 and a salt of 8 bytes, under a public key in DER (PKCS #1 or X.509). Sets `status` to 1 for
/// a valid signature. A key that cannot be read gives `CRYPT_INVALID_PACKET`.
int tc_rsa_verify_sha1(const unsigned char* key, unsigned long key_length, const unsigned char* signature,
                       unsigned long signature_length, const unsigned char* hash, unsigned long hash_length,
                       int* status);

/// `direction` is `GCM_ENCRYPT` or `GCM_DECRYPT`. Either way the tag is computed: comparing it is the caller's job.
int tc_gcm_memory(int cipher, const unsigned char* key, unsigned long key_length, const unsigned char* iv,
                  unsigned long iv_length, const unsigned char* additional, unsigned long additional_length,
                  unsigned char* plaintext, unsigned long length, unsigned char* ciphertext, unsigned char* tag,
                  unsigned long* tag_length, int direction);

} // namespace com::zentravox
