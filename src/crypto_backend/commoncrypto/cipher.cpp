#include "crypto_backend/cipher/cipher.hpp"

#include <CommonCrypto/CommonCryptor.h>

#include <string>
#include <type_traits>

#include "base/c_handle.hpp"
#include "crypto_backend/cipher/keystream_modes.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

void check(CCCryptorStatus status, const char* operation) {
    if (status != kCCSuccess) throw std::runtime_error(operation + ("(status code " + std::to_string(status) + ")"));
}

void require_iv(const std::uint8_t* iv) {
    if (!iv) throw std::invalid_argument("Cannot create cryptor: IV parameter is null");
}

CCMode platform_mode(Cipher_Mode mode) {
    switch (mode) {
        case Cipher_Mode::ecb: return kCCModeECB;
        case Cipher_Mode::cbc: return kCCModeCBC;
        case Cipher_Mode::ctr: return kCCModeCTR;
        case Cipher_Mode::ofb: return kCCModeOFB;
        case Cipher_Mode::cfb8: return kCCModeCFB8;
        default: throw std::invalid_argument("mode not supported");
    }
}

class Aes256_Impl final : public Cipher<16> {
public:
    Aes256_Impl(Cipher_Direction direction, Cipher_Mode mode, bool padding, const std::uint8_t* key,
                const std::uint8_t* iv) {
        constexpr std::size_t key_size = 32;
        const CCMode chaining = platform_mode(mode);
        if (mode != Cipher_Mode::ecb) require_iv(iv);
        CCCryptorRef cryptor = nullptr;
        check(
            CCCryptorCreateWithMode(direction == Cipher_Direction::encrypt ? kCCEncrypt : kCCDecrypt, chaining,
                                    kCCAlgorithmAES, padding ? ccPKCS7Padding : ccNoPadding, iv, key, key_size, nullptr,
                                    0, 0, mode == Cipher_Mode::ctr ? CCModeOptions{kCCModeOptionCTR_BE} : 0, &cryptor),
            "Cannot create cryptor");
        m_cryptor.reset(cryptor);
    }

    std::size_t process(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output,
                        std::size_t output_size) override {
        std::size_t moved = 0;
        check(CCCryptorUpdate(m_cryptor.get(), input, input_size, output, output_size, &moved),
              "Error processing data");
        return moved;
    }

    std::size_t finalize(std::uint8_t* output, std::size_t output_size) override {
        std::size_t moved = 0;
        check(CCCryptorFinal(m_cryptor.get(), output, output_size, &moved), "Error finalizing cipher");
        return moved;
    }

    std::size_t output_size(std::size_t input_size) const override {
        return CCCryptorGetOutputLength(m_cryptor.get(), input_size, true);
    }

private:
    zentravox::C_Handle<std::remove_pointer_t<CCCryptorRef>, CCCryptorRelease> m_cryptor;
};

} // namespace

Cipher_Handle make_cipher(const Cryptlib& /*cryptlib*/, Cipher_Direction direction, Cipher_Mode mode, bool padding,
                          const std::uint8_t* key, const std::uint8_t* iv) {
    padding = padding && !is_stream_mode(mode);
    if (mode != Cipher_Mode::ctr_little_endian) return std::make_unique<Aes256_Impl>(direction, mode, padding, key, iv);

    // CommonCrypto counts only big-endian.
    require_iv(iv);
    return std::make_unique<Ctr_Mode<Aes256_Impl, little_endian_incrementer>>(
        Aes256_Impl(Cipher_Direction::encrypt, Cipher_Mode::ecb, padding, key, nullptr), iv);
}

} // namespace com::zentravox3::voxnative_crypto
