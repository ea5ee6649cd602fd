#include "server/extras/tokens/known_key_verifier.hpp"

#include <stdexcept>

namespace com::zentravox::jwx {
namespace {

std::string key_id_identifier(const Json& key_id) {
    return key_id.is_string() ? Json::array({"kid", key_id}).dump() : "";
}

std::string jwk_key_identifier(const Json& jwk) {
    const Json& x = member(jwk, "x");
    const Json& y = member(jwk, "y");
    if (member(jwk, "kty") != "EC" || member(jwk, "crv") != "P-256" || !x.is_string() || !y.is_string()) return "";
    return Json::array({"jwt", {{"crv", "P-256"}, {"kty", "EC"}, {"x", x}, {"y", y}}}).dump();
}

} // namespace

void Known_Key_Verifier::add_key(std::string_view key_id, Verify_Function verifier) {
    if (key_id.empty()) throw std::invalid_argument("empty identifier for jwx key");
    m_verifiers.try_emplace(key_id_identifier(key_id), std::move(verifier));
}

void Known_Key_Verifier::add_key(const Cryptlib& cryptlib, const p256::Public_Key& key) {
    std::string identifier = jwk_key_identifier(public_key_to_jwk(key));
    if (!identifier.empty()) m_verifiers.try_emplace(std::move(identifier), ES256Verifier(cryptlib, key));
}

Error Known_Key_Verifier::verify(const Json& header, std::string_view signing_input, std::string_view signature) const {
    if (const auto known = m_verifiers.find(key_identifier(header)); known != m_verifiers.end()) {
        return known->second(header, signing_input, signature);
    }
    return m_default ? m_default(header, signing_input, signature) : Error::invalid_parameter;
}

std::string Known_Key_Verifier::key_identifier(const Json& header) try {
    return header.contains("kid") ? key_id_identifier(member(header, "kid"))
                                  : jwk_key_identifier(member(header, "jwk"));
} catch (const std::exception&) {
    return "";
}

} // namespace com::zentravox::jwx
