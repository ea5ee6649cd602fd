#include "server/extras/tokens/auth_token_service.hpp"

#include <optional>

#include "common/encryption/crypt.hpp"
#include "crypto_backend/base64.hpp"
#include "server/extras/tokens/known_key_verifier.hpp"

namespace com::zentravox {
namespace {

using namespace jwx;

std::optional<Time> read_time(const Json& claim) {
    constexpr auto latest = std::chrono::duration_cast<std::chrono::seconds>(Time::duration::max()).count();
    if (!claim.is_number_integer()) return std::nullopt;
    const auto seconds = claim.get<std::int64_t>();
    const std::int64_t earliest = claim.is_number_unsigned() ? 0 : -latest;
    if (seconds < earliest || seconds > latest) return std::nullopt;
    return Time(std::chrono::seconds(seconds));
}

} // namespace

p256::Key_Pair read_p256_keypair_base64(const Cryptlib& cryptlib, std::string_view text) {
    return p256::import_key_pair(cryptlib, zentravox3::voxnative_crypto::Base64::decode(text));
}

Auth_Token_Service Auth_Token_Service::create(const Cryptlib& cryptlib, const p256::Public_Key& public_key,
                                              const p256::Private_Key& private_key) {
    Known_Key_Verifier verifier;
    verifier.add_key(cryptlib, public_key);

    Auth_Token_Service service;
    service.m_jwk = public_key_to_jwk(public_key);
    service.m_signer = ES256Signer(cryptlib, private_key);
    service.m_verifier = std::move(verifier);
    return service;
}

std::string Auth_Token_Service::sign(const Auth_Token_Claims& claims) const {
    JWT token("ES256");
    token.header["jwk"] = m_jwk;
    token.set_subject(claims.subject);
    token.set_issued_at(claims.issued_at);
    token.set_expires_at(claims.expires_at);
    return sign_own(token, m_signer, "Could not sign auth token ");
}

Result<Auth_Token_Claims> Auth_Token_Service::verify(std::string_view token) const {
    const auto content = JWT::decode_and_verify(token, m_verifier);
    if (const auto* error = std::get_if<Error>(&content)) return *error;

    const Json& claims = std::get<JWT::Content>(content).claims;
    const auto* subject = member(claims, "sub").get_ptr<const std::string*>();
    const auto issued_at = read_time(member(claims, "iat"));
    const auto expires_at = read_time(member(claims, "exp"));
    if (!subject || !Crypt::matches_sha1_base64(*subject)) return Error::invalid_parameter;
    if (!issued_at || !expires_at || *expires_at < *issued_at) return Error::invalid_parameter;
    return Auth_Token_Claims{*subject, *issued_at, *expires_at};
}

} // namespace com::zentravox
