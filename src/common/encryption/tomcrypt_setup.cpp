#include "common/encryption/tomcrypt_setup.hpp"

#include "common/encryption/critical.hpp"
#include "crypto_backend/aesni/cpu_aes.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

namespace com::zentravox {
namespace {

Tomcrypt_Indices set_up() {
    ltc_mp = ltm_desc;
    return {
        // The cipher must be there before any Yarrow starts, which would register the software one in its place.
        .rijndael = register_cipher(cpu_aes_supported() ? &cpu_rijndael_desc : &rijndael_desc),
        .sha1 = register_hash(&sha1_desc),
        .sha256 = register_hash(&sha256_desc),
        .sha512 = register_hash(&sha512_desc),
        .yarrow = register_prng(&yarrow_desc),
    };
}

const Tomcrypt_Indices& checked(const Tomcrypt_Indices& indices) {
    critical_unless(indices.rijndael >= 0, "Crypt", "Error registering Rijndael cipher");
    critical_unless(indices.sha1 >= 0, "Crypt", "Error registering SHA-1 hash");
    critical_unless(indices.sha256 >= 0, "Crypt", "Error registering SHA-256 hash");
    critical_unless(indices.sha512 >= 0, "Crypt", "Error registering SHA-512 hash");
    critical_unless(indices.yarrow >= 0, "Crypt", "Error registering Yarrow PRNG");
    return indices;
}

} // namespace

const Tomcrypt_Indices& try_initialize_tomcrypt() {
    static const Tomcrypt_Indices indices = set_up();
    return indices;
}

const Tomcrypt_Indices& initialize_tomcrypt() {
    static const Tomcrypt_Indices& indices = checked(try_initialize_tomcrypt());
    return indices;
}

} // namespace com::zentravox
