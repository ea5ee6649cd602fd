#include "common/encryption/tomcrypt_setup.hpp"

#include "common/encryption/critical.hpp"
#include "crypto_backend/aesni/cpu_aes.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

namespace com::zentravox {
namespace {

int registered(int index, const char* failure) {
    critical_unless(index >= 0, "Crypt", failure);
    return index;
}

Tomcrypt_Indices set_up() {
    ltc_mp = ltm_desc;
    // The cipher must be there before any Yarrow starts, which would register the software one in its place.
    const ltc_cipher_descriptor& rijndael = cpu_aes_supported() ? cpu_rijndael_desc : rijndael_desc;
    return {
        .rijndael = registered(register_cipher(&rijndael), "Error registering Rijndael cipher"),
        .sha1 = registered(register_hash(&sha1_desc), "Error registering SHA-1 hash"),
        .sha256 = registered(register_hash(&sha256_desc), "Error registering SHA-256 hash"),
        .sha512 = registered(register_hash(&sha512_desc), "Error registering SHA-512 hash"),
        .yarrow = registered(register_prng(&yarrow_desc), "Error registering Yarrow PRNG"),
    };
}

} // namespace

const Tomcrypt_Indices& initialize_tomcrypt() {
    static const Tomcrypt_Indices indices = set_up();
    return indices;
}

} // namespace com::zentravox
