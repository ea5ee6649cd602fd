/*
 * Runs libtomcrypt's GCM in one call over a private copy of the input and returns the output and
 * the tag in buffers of their own.
 */
#include "server/extras/crypto/aes_gcm.hpp"

#include "server/extras/crypto/tomcrypt_api.hpp"

namespace com::zentravox {

Aes_Gcm_Result aes_gcm_crypt(Byte_View key, Byte_View iv, Byte_View additional, Byte_View input, bool encrypt,
                             std::size_t tag_length) {
    Bytes source = to_bytes(input);
    Aes_Gcm_Result result{Bytes(input.size()), Bytes(tag_length)};
    // The library takes both texts as writable pointers in either direction, so the copy stands on
    // the side that is read.
    Bytes& plaintext = encrypt ? source : result.data;
    Bytes& ciphertext = encrypt ? result.data : source;

    unsigned long written = tag_length;
    const int code = tc_gcm_memory(tc_cipher_rijndael(), key.data(), key.size(), iv.data(), iv.size(),
                                   additional.data(), additional.size(), plaintext.data(), input.size(),
                                   ciphertext.data(), result.tag.data(), &written, encrypt ? GCM_ENCRYPT : GCM_DECRYPT);
    // Dropping the whole result keeps partly processed data from the caller.
    if (code != CRYPT_OK) return {};
    // A GCM tag has at most 16 bytes: a `tag_length` of 32 is cut to 16 here.
    result.tag.resize(written);
    return result;
}

} // namespace com::zentravox
