#include "server/extras/tokens/es256.hpp"

#include <optional>

#include "crypto_backend/sha.hpp"
#include "log/log.hpp"
#include "server/extras/tokens/base64url.hpp"

namespace com::zentravox::jwx {
namespace {

using Sha256 = zentravox3::voxnative_crypto::Sha<256>;

constexpr std::string_view algorithm = "ES256";
constexpr std::size_t number_size = std::tuple_size_v<p256::Number>;

std::optional<p256::Number> read_coordinate(const Json& text) {
    const auto bytes = text.is_string() ? base64url_decode(text.get_ref<const std::string&>()) : std::nullopt;
    if (!bytes || bytes->size() != number_size) return std::nullopt;
    return Byte_Reader(*bytes).array<number_size>();
}

} // namespace

Json public_key_to_jwk(const p256::Public_Key& key) try {
    return {{"kty", "EC"},
            {"use", "sig"},
            {"crv", "P-256"},
            {"x", base64url_encode(p256::public_x(key))},
            {"y", base64url_encode(p256::public_y(key))},
            {"alg", algorithm}};
} catch (const std::exception& error) {
    Log_Channel{}.info("public_key_to_jwk - ", error.what());
    return nullptr;
}

Result<p256::Public_Key> public_key_from_jwk_header(const Cryptlib& cryptlib, const Json& header) try {
    const Json& jwk = member(header, "jwk");
    const auto x = read_coordinate(member(jwk, "x"));
    const auto y = read_coordinate(member(jwk, "y"));
    if (member(jwk, "kty") != "EC" || member(jwk, "crv") != "P-256" || !x || !y) return Error::invalid_parameter;
    return p256::make_public_key(cryptlib, *x, *y);
} catch (const std::exception&) {
    return Error::invalid_parameter;
}

Error es256_verify(const Json& header, const p256::Public_Key& key, std::string_view signing_input,
                   std::string_view signature) try {
    if (!names_algorithm(header, algorithm, "received invalid header to verify - ")) return Error::invalid_parameter;
    const auto numbers = base64url_decode(signature);
    if (!key || !numbers || numbers->size() != 2 * number_size) return Error::invalid_parameter;

    Byte_Reader reader(*numbers);
    const auto r = reader.array<number_size>();
    const auto s = reader.array<number_size>();
    const auto hash = Sha256::hash(key->cryptlib(), bytes_of(signing_input));
    return p256::verify(key, p256::encode_signature(r, s), hash) ? Error::ok : Error::invalid_checksum;
} catch (const std::exception&) {
    return Error::invalid_parameter;
}

Error verify_with_embedded_jwk(const Cryptlib& cryptlib, const Json& header, std::string_view signing_input,
                               std::string_view signature) {
    const auto key = public_key_from_jwk_header(cryptlib, header);
    if (const auto* error = std::get_if<Error>(&key)) return *error;
    return es256_verify(header, std::get<p256::Public_Key>(key), signing_input, signature);
}

ES256Signer::ES256Signer(const Cryptlib& cryptlib, const p256::Private_Key& key)
    : m_key(std::make_shared<p256::Private_Key>(p256::make_private_key(cryptlib, p256::private_d(key)))) {}

Result<std::string> ES256Signer::sign(const Json& header, std::string_view signing_input) const {
    if (!names_algorithm(header, algorithm, "invalid header received in signer -")) return Error::invalid_parameter;
    const auto hash = Sha256::hash((*m_key)->cryptlib(), bytes_of(signing_input));
    const auto [r, s] = p256::decode_signature(p256::sign(*m_key, hash));
    Bytes numbers;
    Byte_Writer(numbers).bytes(r).bytes(s);
    return base64url_encode(numbers);
}

ES256Verifier::ES256Verifier(const Cryptlib& cryptlib, const p256::Public_Key& key)
    : m_key(std::make_shared<p256::Public_Key>(
          p256::make_public_key(cryptlib, p256::public_x(key), p256::public_y(key)))) {}

} // namespace com::zentravox::jwx
