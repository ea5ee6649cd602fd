/*
 * Wraps libtomcrypt in plain functions that report through integer codes. Algorithms are looked up
 * by name in the library's global tables, so `tc_register` has to succeed before anything that
 * needs an index. Generators, counter states and keys are born in `create` and end in
 * `wipe_and_delete`, by way of their `_free` functions. Encoded keys and signatures from outside
 * are first rewritten or parsed by other code, and libtomcrypt gets the result of that.
 */
#include "server/extras/crypto/tomcrypt_api.hpp"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include <mbedtls/pk.h>

#include "common/encryption/canonical_der.hpp"
#include "common/encryption/tomcrypt_setup.hpp"

namespace com::zentravox {
namespace {

constexpr int seed_bits = 128;
// The creating functions take no key length, so a key pointer must always have 32 readable bytes
// behind it.
constexpr int ctr_key_length = 32;
constexpr unsigned long sha1_length = 20;
// Signer and verifier must agree on this number: a signature made with a salt of 20 bytes does not
// verify here.
constexpr unsigned long pss_salt_length = 8;
constexpr int stream_block_length = 65536;

/// libtomcrypt aborts on a null pointer even where the length is 0.
template <class Byte>
Byte* or_empty(Byte* data, unsigned long length) {
    // One byte that all calls share. It only serves as an address that is not null, since a length
    // of 0 means that nothing is read or written there.
    static unsigned char nothing;
    return length == 0 ? &nothing : data;
}

// The `find_` functions answer -1 for a name that is not registered. The error put in its place is
// negative too, so when it is passed on as an index, libtomcrypt's own index check refuses it.
int found_or(int index, Tc_Error error) {
    return index < 0 ? error : index;
}

// Allocates an object, lets `start` set it up and hands it over only if that succeeded. `*result`
// is written in every case, so an older object that it pointed to must have been released before.
template <class Object>
int create(Object** result, auto start) {
    // Without `nothrow` a lack of memory would leave as an exception instead of an error code.
    std::unique_ptr<Object> object(new (std::nothrow) Object{});
    // `start` does not run without an object. The cast gives both branches the type int.
    const int code = object ? start(object.get()) : int{tc_out_of_memory};
    *result = code == CRYPT_OK ? object.release() : nullptr;
    return code;
}

// The object must come from `new`. Whatever it points to has to be released first, because the
// wiping also erases those pointers.
template <class Object>
void wipe_and_delete(Object* object) {
    // Clears key material before the memory returns to the heap, where the next owner could read
    // it.
    zeromem(object, sizeof(Object));
    delete object;
}

// The mode decides which end of the 16-byte counter block is counted up. From a block of zeros,
// little endian sets the first byte to 1 after one block, and big endian the last. With the wrong
// mode the first 16 bytes still decrypt correctly, and what follows does not.
int create_ctr(const unsigned char* key, const unsigned char* counter, int counter_mode, symmetric_CTR** result) {
    return create(result, [&](symmetric_CTR* state) {
        // The 0 stands for the cipher's default number of rounds.
        return ctr_start(tc_cipher_rijndael(), counter, key, ctr_key_length, 0, counter_mode, state);
    });
}

/// The big-endian bytes of a number.
Bytes bytes_of_number(const mbedtls_mpi& number) {
    // The size has no leading zero bytes: 65537 gives the three bytes 01 00 01.
    Bytes bytes(mbedtls_mpi_size(&number));
    mbedtls_mpi_write_binary(&number, bytes.data(), bytes.size());
    return bytes;
}

/// Reads a public key in the PKCS #1 or the X.509 form. libtomcrypt's own import reads far beyond the end of badly
/// encoded DER, so mbedtls reads the key and libtomcrypt gets only its numbers.
int import_rsa_public_key(const unsigned char* der, unsigned long length, rsa_key& key) {
    // mbedtls looks at the last byte, to see whether the text might be PEM.
    if (length == 0) return CRYPT_INVALID_PACKET;

    mbedtls_pk_context parsed;
    // All three objects are initialized before anything can fail, so that the calls at the end may
    // free them on every path.
    mbedtls_pk_init(&parsed);
    mbedtls_mpi modulus, exponent;
    mbedtls_mpi_init(&modulus);
    mbedtls_mpi_init(&exponent);
    // This code stays if parsing, the type check or the export fails.
    int code = CRYPT_INVALID_PACKET;
    // The order matters: the RSA part may be taken from the context only once the type is known,
    // as an elliptic curve key parses here as well.
    if (mbedtls_pk_parse_public_key(&parsed, der, length) == 0 && mbedtls_pk_get_type(&parsed) == MBEDTLS_PK_RSA &&
        mbedtls_rsa_export(mbedtls_pk_rsa(parsed), &modulus, nullptr, nullptr, nullptr, &exponent) == 0) {
        const Bytes n = bytes_of_number(modulus);
        const Bytes e = bytes_of_number(exponent);
        // No private exponent is given, which makes it a public key. After success the caller must
        // release it with `rsa_free`.
        code = rsa_set_key(n.data(), n.size(), e.data(), e.size(), nullptr, 0, &key);
    }
    mbedtls_mpi_free(&exponent);
    mbedtls_mpi_free(&modulus);
    mbedtls_pk_free(&parsed);
    return code;
}

} // namespace

// Reports the first gap in the order cipher, generator, hashes. The three hashes share one code,
// so it does not tell which of them is absent.
int tc_register() {
    const Tomcrypt_Indices& indices = try_initialize_tomcrypt();
    if (indices.rijndael < 0) return tc_cipher_not_registrable;
    if (indices.yarrow < 0) return tc_prng_not_registrable;
    if (indices.sha256 < 0 || indices.sha512 < 0 || indices.sha1 < 0) return tc_hash_not_registrable;
    return CRYPT_OK;
}

const char* tc_error_to_string(int code) {
    switch (code) {
        case tc_cipher_not_registrable: return "Error registering cipher (rijndael)";
        case tc_prng_not_registrable: return "Error registering prng (yarrow)";
        case tc_hash_not_registrable: return "Error registering hash (shaX)";
        case tc_cipher_unregistered: return "cipher unregistered";
        case tc_prng_unregistered: return "prng unregistered";
        case tc_hash_unregistered: return "hash unregistered";
        case tc_invalid_block_size: return "invalid block size for rijndael";
        case tc_out_of_memory: return "unable to allocate new memory";
        // The sign separates the two sets of codes: libtomcrypt counts up from 0, while `Tc_Error`
        // lies below.
        default: return code >= 0 ? error_to_string(code) : "unknown custom tomcrypt error";
    }
}

int tc_cipher_rijndael() {
    return found_or(find_cipher("rijndael"), tc_cipher_unregistered);
}

int tc_prng_yarrow() {
    return found_or(find_prng("yarrow"), tc_prng_unregistered);
}

int tc_hash_sha256() {
    return found_or(find_hash("sha256"), tc_hash_unregistered);
}

int tc_hash_sha512() {
    return found_or(find_hash("sha512"), tc_hash_unregistered);
}

// The generator comes back seeded and ready to be read.
int tc_prng_create(prng_state** prng) {
    return create(prng, [](prng_state* state) { return rng_make_prng(seed_bits, tc_prng_yarrow(), state, nullptr); });
}

int tc_prng_read(unsigned char* out, int length, prng_state* prng) {
    const int yarrow = tc_prng_yarrow();
    // This result is a count and not a code, so an absent generator gives 0 like an empty request.
    // A negative length must stop here, since it would turn into a huge unsigned one.
    return yarrow < 0 || length <= 0 ? 0 : static_cast<int>(prng_descriptor[yarrow].read(out, length, prng));
}

int tc_prng_free(prng_state* prng) {
    if (!prng) return CRYPT_OK;
    // Even if the generator is no longer registered, the state is still wiped and freed.
    if (const int yarrow = tc_prng_yarrow(); yarrow >= 0) prng_descriptor[yarrow].done(prng);
    wipe_and_delete(prng);
    return CRYPT_OK;
}

int tc_ctr_create(const unsigned char* key, const unsigned char* counter, symmetric_CTR** state) {
    return create_ctr(key, counter, CTR_COUNTER_LITTLE_ENDIAN, state);
}

int tc_ctr_create_big_endian(const unsigned char* key, const unsigned char* counter, symmetric_CTR** state) {
    return create_ctr(key, counter, CTR_COUNTER_BIG_ENDIAN, state);
}

int tc_ctr_encrypt(const unsigned char* in, unsigned char* out, int length, symmetric_CTR* state) {
    // The check comes before the conversion to an unsigned length, where -1 would become the
    // largest number. Successive calls continue the same key stream, so their order has to match
    // on both sides.
    return length < 0 ? CRYPT_INVALID_ARG : ctr_encrypt(or_empty(in, length), or_empty(out, length), length, state);
}

int tc_ctr_decrypt(const unsigned char* in, unsigned char* out, int length, symmetric_CTR* state) {
    return tc_ctr_encrypt(in, out, length, state); // Counter mode is its own inverse.
}

int tc_ctr_set_iv(const unsigned char* counter, int length, symmetric_CTR* state) {
    return ctr_setiv(or_empty(counter, length), length, state);
}

int tc_ctr_free(symmetric_CTR* state) {
    if (!state) return CRYPT_OK;
    const int code = ctr_done(state);
    // The state is gone whatever `ctr_done` answered, so a call that returns an error must not be
    // repeated.
    wipe_and_delete(state);
    return code;
}

int tc_ecc_make_key(prng_state* prng, int size_in_bytes, ecc_key** key) {
    return create(key, [&](ecc_key* made) { return ecc_make_key(prng, tc_prng_yarrow(), size_in_bytes, made); });
}

int tc_ecc_export(unsigned char* out, unsigned long* out_length, int public_only, ecc_key* key) {
    // Any value but 0 selects the public part. Asking for the private part of a key that holds
    // only the public one fails.
    return ecc_export(out, out_length, public_only ? PK_PUBLIC : PK_PRIVATE, key);
}

int tc_ecc_import(const unsigned char* in, unsigned long length, ecc_key** key, int allocate) {
    // libtomcrypt reads this rewritten copy and not the caller's bytes. It has to live until
    // `read_into` has run, which both branches below do at once.
    const Bytes der = canonical_ecc_key({in, length});
    const auto read_into = [&](ecc_key* target) {
        return ecc_import(or_empty(der.data(), der.size()), der.size(), target);
    };
    // With `allocate` the old value of `*key` is overwritten unread. Without it `*key` must
    // already point to an object, and the pointer stays as it is even on failure.
    return allocate ? create(key, read_into) : read_into(*key);
}

int tc_ecc_encrypt_key(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length,
                       prng_state* prng, ecc_key* key) {
    // The input is masked with a SHA-512 digest of the shared secret, so it can have at most 64
    // bytes.
    return ecc_encrypt_key(or_empty(in, length), length, out, out_length, prng, tc_prng_yarrow(), tc_hash_sha512(),
                           key);
}

int tc_ecc_decrypt_key(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length,
                       ecc_key* key) {
    const Bytes der = canonical_encrypted_key({in, length});
    // The packet itself names the hash, which must be registered for this to work.
    return ecc_decrypt_key(or_empty(der.data(), der.size()), der.size(), out, out_length, key);
}

int tc_ecc_sign_hash(const unsigned char* hash, unsigned long hash_length, unsigned char* out,
                     unsigned long* out_length, prng_state* prng, ecc_key* key) {
    // Each signature draws on the generator, so signing the same hash twice gives different bytes.
    return ecc_sign_hash(or_empty(hash, hash_length), hash_length, out, out_length, prng, tc_prng_yarrow(), key);
}

int tc_ecc_verify_hash(const unsigned char* signature, unsigned long signature_length, const unsigned char* hash,
                       unsigned long hash_length, int* status, ecc_key* key) {
    const Bytes der = canonical_ecc_signature({signature, signature_length});
    // A well-formed but wrong signature still gives `CRYPT_OK`, with `status` 0. Callers must
    // check both.
    return ecc_verify_hash(or_empty(der.data(), der.size()), der.size(), or_empty(hash, hash_length), hash_length,
                           status, key);
}

int tc_ecc_free(ecc_key* key) {
    if (!key) return CRYPT_OK;
    // Releases the big numbers behind the key's pointers, so it has to come before the wiping.
    ecc_free(key);
    wipe_and_delete(key);
    return CRYPT_OK;
}

int tc_base64_encode(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length) {
    // The room must include a closing zero byte that the resulting length leaves out: 3 bytes
    // become 4 characters and need room for 5.
    return base64_encode(or_empty(in, length), length, or_empty(out, *out_length), out_length);
}

int tc_base64_decode(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length) {
    return base64_decode(or_empty(in, length), length, or_empty(out, *out_length), out_length);
}

int tc_sha256_memory(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length) {
    // The digest takes 32 bytes; less room is an error.
    return hash_memory(tc_hash_sha256(), or_empty(in, length), length, out, out_length);
}

int tc_sha512_memory(const unsigned char* in, unsigned long length, unsigned char* out, unsigned long* out_length) {
    // The digest takes 64 bytes; less room is an error.
    return hash_memory(tc_hash_sha512(), or_empty(in, length), length, out, out_length);
}

int tc_sha1_stream(Tc_Read_Callback read, void* user, unsigned char* out, unsigned long* out_length) {
    if (*out_length < sha1_length) return tc_invalid_length;
    *out_length = sha1_length;

    hash_state state;
    sha1_init(&state);
    std::vector<unsigned char> block(stream_block_length);
    // Short reads are fine, as only 0 ends the loop: 150000 bytes may come as 65536, 65536 and
    // 18928.
    while (const int length = read(user, block.data(), stream_block_length)) {
        // A count above the room would make the hash read past the end of the block.
        if (length < 0 || length > stream_block_length) return tc_read_failed;
        if (const int code = sha1_process(&state, block.data(), length)) return code;
    }
    return sha1_done(&state, out);
}

int tc_pbkdf2_sha512(const unsigned char* password, unsigned long password_length, const unsigned char* salt,
                     unsigned long salt_length, int iterations, unsigned char* out, unsigned long* out_length) {
    // libtomcrypt would quietly derive the weakest key.
    if (iterations < 1) return CRYPT_INVALID_ARG;
    // HMAC pads a key shorter than its block with zeros, so one zero byte keys it as the empty password does, which
    // libtomcrypt refuses.
    static constexpr unsigned char zero = 0;
    // SHA-512 has an HMAC block of 128 bytes, so the empty password and the single zero byte both
    // become 128 zeros and derive the same key.
    const bool empty = password_length == 0;
    return pkcs_5_alg2(empty ? &zero : password, empty ? 1 : password_length, or_empty(salt, salt_length), salt_length,
                       iterations, tc_hash_sha512(), or_empty(out, *out_length), out_length);
}

int tc_rsa_verify_sha1(const unsigned char* key, unsigned long key_length, const unsigned char* signature,
                       unsigned long signature_length, const unsigned char* hash, unsigned long hash_length,
                       int* status) {
    *status = 0;
    // `status` is already 0 here, so every early return leaves the signature marked as not valid.
    if (hash_length != sha1_length) return tc_invalid_length;
    rsa_key imported{};
    if (const int code = import_rsa_public_key(key, key_length, imported)) return code;
    const int code = rsa_verify_hash_ex(or_empty(signature, signature_length), signature_length, hash, hash_length,
                                        LTC_PKCS_1_PSS, find_hash("sha1"), pss_salt_length, status, &imported);
    // Only reached after a successful import, and needed whether or not the signature held.
    rsa_free(&imported);
    return code;
}

int tc_gcm_memory(int cipher, const unsigned char* key, unsigned long key_length, const unsigned char* iv,
                  unsigned long iv_length, const unsigned char* additional, unsigned long additional_length,
                  unsigned char* plaintext, unsigned long length, unsigned char* ciphertext, unsigned char* tag,
                  unsigned long* tag_length, int direction) {
    // Both text pointers are passed in either direction, and `direction` decides which one is read
    // and which is written.
    return gcm_memory(cipher, or_empty(key, key_length), key_length, iv, iv_length, additional, additional_length,
                      plaintext, length, ciphertext, or_empty(tag, *tag_length), tag_length, direction);
}

} // namespace com::zentravox
