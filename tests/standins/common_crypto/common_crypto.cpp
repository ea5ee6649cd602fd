// The cryptography is OpenSSL's. Only its old digest calls keep their state in memory that the caller provides.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <CommonCrypto/CommonCryptor.h>
#include <CommonCrypto/CommonDigest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "base/bytes.hpp"
#include "base/c_handle.hpp"
#include "standins/common_crypto/control.hpp"

using namespace com::zentravox;
using standin::common_crypto;

standin::Control& standin::common_crypto() {
    static Control control;
    return control;
}

// The caller's context serves as OpenSSL's state through a cast, so no memory is allocated and
// there is none to release. The assertion stops the build if OpenSSL's state would not fit into
// the caller's.
#define STANDIN_DIGEST(name, context, State)                                            \
    static_assert(sizeof(State) <= sizeof(CC_##context##_CTX));                         \
    int CC_##name##_Init(CC_##context##_CTX* state) {                                   \
        return name##_Init(reinterpret_cast<State*>(state));                            \
    }                                                                                   \
    int CC_##name##_Update(CC_##context##_CTX* state, const void* data, CC_LONG size) { \
        return name##_Update(reinterpret_cast<State*>(state), data, size);              \
    }                                                                                   \
    int CC_##name##_Final(unsigned char* digest, CC_##context##_CTX* state) {           \
        return name##_Final(digest, reinterpret_cast<State*>(state));                   \
    }

// SHA-224 works in the context of SHA-256, and SHA-384 in that of SHA-512, because OpenSSL shares
// its states in the same pairs.
STANDIN_DIGEST(SHA1, SHA1, SHA_CTX)
STANDIN_DIGEST(SHA224, SHA256, SHA256_CTX)
STANDIN_DIGEST(SHA256, SHA256, SHA256_CTX)
STANDIN_DIGEST(SHA384, SHA512, SHA512_CTX)
STANDIN_DIGEST(SHA512, SHA512, SHA512_CTX)

struct Standin_Cryptor {
    // A cryptor that is not released stays in the count, where a test can find it.
    standin::Control::Counted counted{common_crypto()};
    C_Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> state{EVP_CIPHER_CTX_new()};
    // Set only for encryption in ECB or CBC with PKCS#7, the case in which the output outgrows the
    // input.
    bool adds_padding = false;
    std::size_t held = 0; ///< Bytes taken in and not yet given out.
};

namespace {

constexpr std::size_t block_size = 16;

// Null stands for a mode that is not served, and the caller turns it into kCCParamError. CTR also
// needs the option for a big-endian counter.
const EVP_CIPHER* cipher_of(CCMode mode, CCModeOptions options) {
    switch (mode) {
        case kCCModeECB: return EVP_aes_256_ecb();
        case kCCModeCBC: return EVP_aes_256_cbc();
        case kCCModeCTR: return options == kCCModeOptionCTR_BE ? EVP_aes_256_ctr() : nullptr;
        case kCCModeOFB: return EVP_aes_256_ofb();
        case kCCModeCFB8: return EVP_aes_256_cfb8();
        default: return nullptr;
    }
}

// If the room is too small, neither the buffer nor the moved count is touched. The size is signed
// and the room is not, hence std::cmp_greater.
CCCryptorStatus hand_out(const Bytes& result, int size, void* out, std::size_t room, std::size_t* moved) {
    if (std::cmp_greater(size, room)) return kCCBufferTooSmall;
    std::copy_n(result.begin(), size, static_cast<std::uint8_t*>(out));
    *moved = size;
    return kCCSuccess;
}

} // namespace

CCCryptorStatus CCCryptorCreateWithMode(CCOperation operation, CCMode mode, CCAlgorithm, CCPadding padding,
                                        const void* iv, const void* key, size_t key_size, const void*, size_t, int,
                                        CCModeOptions options, CCCryptorRef* result) {
    // A planned failure comes before any work, so no cryptor is made and the caller's reference
    // stays as it was.
    if (const int status = common_crypto().planned_failure(__func__)) return status;
    const EVP_CIPHER* cipher = cipher_of(mode, options);
    // Each cipher above is AES-256, which takes a key of exactly 32 bytes.
    if (!cipher || key_size != 32) return kCCParamError;

    // The unique pointer owns the cryptor until it is handed to the caller, who gives it back
    // through CCCryptorRelease.
    auto cryptor = std::make_unique<Standin_Cryptor>();
    EVP_CipherInit(cryptor->state.get(), cipher, static_cast<const std::uint8_t*>(key),
                   static_cast<const std::uint8_t*>(iv), operation == kCCEncrypt);
    // OpenSSL pads unless told otherwise, so ccNoPadding has to be passed on as well. This must
    // follow the initialization, which resets the context.
    EVP_CIPHER_CTX_set_padding(cryptor->state.get(), padding == ccPKCS7Padding);
    cryptor->adds_padding = padding == ccPKCS7Padding && operation == kCCEncrypt && mode <= kCCModeCBC;
    *result = cryptor.release();
    return kCCSuccess;
}

CCCryptorStatus CCCryptorUpdate(CCCryptorRef cryptor, const void* in, size_t size, void* out, size_t room,
                                size_t* moved) {
    if (const int status = common_crypto().planned_failure(__func__)) return status;
    // Bytes held from earlier calls can come out along with the new ones, so the result may be
    // longer than the input.
    Bytes result(size + 2 * block_size);
    int written = 0;
    EVP_CipherUpdate(cryptor->state.get(), result.data(), &written, static_cast<const std::uint8_t*>(in),
                     static_cast<int>(size));
    // The difference may wrap below zero, but the unsigned sum comes out right. In CBC encryption
    // 20 bytes give out 16 and leave 4 held; 12 more give out 16 again, and 4 + 12 - 16 leaves 0.
    cryptor->held += size - written;
    return hand_out(result, written, out, room, moved);
}

CCCryptorStatus CCCryptorFinal(CCCryptorRef cryptor, void* out, size_t room, size_t* moved) {
    if (const int status = common_crypto().planned_failure(__func__)) return status;
    Bytes result(block_size);
    int written = 0;
    // OpenSSL refuses here if an unpadded block is incomplete or if the padding found in
    // decryption is wrong.
    if (!EVP_CipherFinal_ex(cryptor->state.get(), result.data(), &written)) return kCCDecodeError;
    return hand_out(result, written, out, room, moved);
}

// PKCS#7 adds at least one byte, so a full last block is followed by another: 4 held and 12 new
// bytes make 16, and the answer is (16 / 16 + 1) * 16 = 32. With 10 new bytes the total is 14 and
// the answer 16. In the other cases the total is an upper bound, since part of it may be held
// back.
size_t CCCryptorGetOutputLength(CCCryptorRef cryptor, size_t size, bool final) {
    const std::size_t total = cryptor->held + size;
    return final && cryptor->adds_padding ? (total / block_size + 1) * block_size : total;
}

// This also lowers the count of live cryptors. A null reference does no harm, since delete ignores
// it.
CCCryptorStatus CCCryptorRelease(CCCryptorRef cryptor) {
    delete cryptor;
    return kCCSuccess;
}
