#include "server/extras/tokens/jwt.hpp"

#include "log/log.hpp"
#include "server/extras/tokens/base64url.hpp"

namespace com::zentravox::jwx {

Result<std::string> JWT::sign(const Sign_Function& signer) const {
    const std::string signing_input = base64url_encode(header.dump()) + '.' + base64url_encode(claims.dump());
    Result<std::string> result = signer(header, signing_input);
    if (auto* signature = std::get_if<std::string>(&result)) signature->insert(0, signing_input + '.');
    return result;
}

Result<JWT::Content> JWT::decode_and_verify(std::string_view token, const Verify_Function& verifier) {
    const auto first_dot = token.find('.');
    const auto last_dot = token.rfind('.');
    if (first_dot == last_dot || !verifier) return Error::invalid_parameter;

    const std::string_view signing_input = token.substr(0, last_dot);
    const auto header_text = base64url_decode(signing_input.substr(0, first_dot));
    const auto claims_text = base64url_decode(signing_input.substr(first_dot + 1));
    if (!header_text || !claims_text) return Error::invalid_parameter;

    try {
        Content content{Json::parse(*header_text), Json::parse(*claims_text)};
        if (auto error = verifier(content.header, signing_input, token.substr(last_dot + 1))) return error;
        return content;
    } catch (const std::exception&) {
        return Error::invalid_parameter;
    }
}

std::string sign_own(const JWT& token, const Sign_Function& signer, std::string_view log_prefix) {
    Result<std::string> result = token.sign(signer);
    if (const auto* error = std::get_if<Error>(&result)) Log_Channel{}.critical(log_prefix, error->code());
    return std::get<std::string>(std::move(result));
}

const Json& member(const Json& object, const char* name) {
    static const Json absent;
    const auto found = object.find(name);
    return found == object.end() ? absent : *found;
}

bool names_algorithm(const Json& header, std::string_view algorithm, std::string_view log_prefix) {
    try {
        const auto& members = header.get_ref<const Json::object_t&>();
        const auto found = members.find("alg");
        return found != members.end() && found->second == Json(algorithm);
    } catch (const Json::type_error& error) {
        Log_Channel{}.warning(log_prefix, error.what());
        return false;
    }
}

} // namespace com::zentravox::jwx
