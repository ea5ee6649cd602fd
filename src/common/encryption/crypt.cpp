#include "common/encryption/crypt.hpp"

#include <algorithm>

#include "common/encryption/critical.hpp"
#include "common/encryption/ecc_key.hpp"
#include "common/encryption/random_number.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

namespace com::zentravox {
namespace {

constexpr const char* log_channel = "Crypt";
constexpr std::size_t sha1_size = sizeof(Crypt::Sha1_Digest);

/// Generous: it leaves room for line breaks.
constexpr std::size_t max_text_length(std::size_t bytes) {
    return 2 * bytes + 6;
}

constexpr bool is_base64_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

/// libtomcrypt would take a text that was cut short, and skip padding in the middle of one.
bool is_well_grouped(std::string_view text) {
    const auto characters = std::ranges::count_if(text, [](char c) { return is_base64_digit(c) || c == '='; });
    return characters % 4 == 0 && std::none_of(std::ranges::find(text, '='), text.end(), is_base64_digit);
}

std::string spell_nibbles(Byte_View bytes, std::string_view digits) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

} // namespace

Crypt::Sha1_Digest Crypt::getPlainHashValue(Byte_View data) {
    // libtomcrypt aborts on a null pointer, even one to nothing.
    static constexpr std::uint8_t nothing = 0;
    Sha1_Digest digest;
    unsigned long outputlen = digest.size();
    const int error = hash_memory(initialize_tomcrypt().sha1, data.empty() ? &nothing : data.data(), data.size(),
                                  digest.data(), &outputlen);
    critical_unless(error == CRYPT_OK, log_channel, "Received Error (1)");
    ZVX_ASSERT(outputlen == 20);
    return digest;
}

void Crypt::getPlainHashValue(std::uint8_t* out, const char* data, std::size_t length) {
    std::ranges::copy(getPlainHashValue(bytes_of({data, length})), out);
}

std::string Crypt::getHashValue(std::string_view data) {
    return data.empty() ? std::string() : encodeBase64(getPlainHashValue(bytes_of(data)));
}

std::string Crypt::encodeBase64(Byte_View data) {
    if (data.empty()) return {};
    std::string text(max_text_length(data.size()), '\0');
    unsigned long length = text.size();
    const int error = base64_encode(data.data(), data.size(), reinterpret_cast<unsigned char*>(text.data()), &length);
    critical_unless(error == CRYPT_OK, log_channel, "Received Error (2)");
    text.resize(length);
    return text;
}

std::size_t Crypt::decodeBase64(const char* text, std::size_t length, std::uint8_t* out, std::size_t out_size,
                                Error& error) {
    error = Error::undefined_error;
    if (length == 0 || out_size == 0 || length > max_text_length(out_size)) return 0;
    if (!is_well_grouped({text, length})) return 0;
    unsigned long written = out_size;
    if (base64_decode(reinterpret_cast<const unsigned char*>(text), length, out, &written) != CRYPT_OK) return 0;
    ZVX_ASSERT(out_size >= written);
    error = Error::ok;
    return written;
}

std::optional<Bytes> Crypt::decodeBase64(std::string_view text, std::size_t max_size) {
    Bytes bytes(max_size);
    Error error;
    bytes.resize(decodeBase64(text.data(), text.size(), bytes.data(), bytes.size(), error));
    if (error) return std::nullopt;
    return bytes;
}

void Crypt::xorbinary(std::uint8_t* target, const std::uint8_t* source, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) target[i] ^= source[i];
}

std::string Crypt::base64EncodedHashToFileName(std::string_view unique_id, Error& error) {
    const auto hash = decodeBase64(unique_id, sha1_size);
    error = hash && hash->size() == sha1_size ? Error::ok : Error::convert_error;
    return error ? std::string() : spell_nibbles(*hash, "abcdefghijklmnop");
}

Crypt::Hex_Result Crypt::unique_id_to_hex(std::string_view unique_id) {
    // One byte more has a text of the same length, and is a wrong size rather than bad Base64.
    const auto hash = decodeBase64(unique_id, sha1_size + 1);
    if (!hash) return {Error::undefined_error, {}};
    if (hash->size() != sha1_size) return {Error::invalid_parameter, {}};
    return {Error::ok, spell_nibbles(*hash, "0123456789abcdef")};
}

bool Crypt::matches_sha1_base64(std::string_view text) {
    constexpr std::size_t digits = 27;
    return text.size() == digits + 1 && text.back() == '=' &&
           std::ranges::all_of(text.substr(0, digits), is_base64_digit);
}

std::string Crypt::normalizePublicKey(std::string_view key) {
    constexpr std::size_t max_size = 1024;
    const Bytes der = Ecc_Key::from_text(key, max_size).exported(Ecc_Key::Form::public_key, max_size);
    return der.empty() ? std::string(key) : encodeBase64(der);
}

std::string Crypt::generateRandomPassword(RandomNumber* randomNumber, int length) {
    ZVX_ASSERT(randomNumber != nullptr);
    ZVX_ASSERT(length <= 40);
    ZVX_ASSERT(length > 0);
    std::array<std::uint8_t, 80> bytes;
    randomNumber->getRandomData(bytes);
    std::string password = encodeBase64(bytes).substr(0, static_cast<std::size_t>(length));
    std::ranges::replace(password, '/', 'R');
    return password;
}

} // namespace com::zentravox
