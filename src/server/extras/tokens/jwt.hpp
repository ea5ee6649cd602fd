#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "common/errors/error.hpp"

namespace com::zentravox::jwx {

using Json = nlohmann::json;
using Time = std::chrono::sys_time<std::chrono::microseconds>;

template <class Value>
using Result = std::variant<Error, Value>;

/// Answers the signature, in base64url.
using Sign_Function = std::function<Result<std::string>(const Json& header, std::string_view signing_input)>;

/// Gets the signature as it stands in the token. The header may be any JSON value.
using Verify_Function =
    std::function<Error(const Json& header, std::string_view signing_input, std::string_view signature)>;

/// A JSON Web Token (RFC 7519) in the compact serialisation of RFC 7515. The cryptography is the caller's.
class JWT {
public:
    struct Content {
        Json header;
        Json claims;
    };

    explicit JWT(std::string_view algorithm) : header{{"typ", "JWT"}, {"alg", algorithm}} {}

    void set_key_id(std::string_view id) { header["kid"] = id; }
    void set_subject(std::string_view subject) { claims["sub"] = subject; }
    void set_audience(std::string_view audience) { claims["aud"] = audience; }
    void set_issuer(std::string_view issuer) { claims["iss"] = issuer; }
    void set_issued_at(Time time) { claims["iat"] = whole_seconds(time); }
    void set_expires_at(Time time) { claims["exp"] = whole_seconds(time); }

    /// The token, or the signer's error. Throws if the signer is empty or a text is not UTF-8.
    Result<std::string> sign(const Sign_Function& signer) const;

    /// The verifier's error, or "invalid parameter" for whatever is malformed.
    /// The claims are not looked at: whether the token has expired is for the caller to check.
    static Result<Content> decode_and_verify(std::string_view token, const Verify_Function& verifier);

    Json header;
    Json claims;

private:
    static std::int64_t whole_seconds(Time time) {
        return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    }
};

/// Signs a token whose header was made for this signer, so that a refusal is our own bug and is logged as critical.
std::string sign_own(const JWT& token, const Sign_Function& signer, std::string_view log_prefix);

/// The member of an object; null if there is none, or no object.
const Json& member(const Json& object, const char* name);

/// Whether the header asks for this algorithm. One that is no object is logged, behind the prefix.
bool names_algorithm(const Json& header, std::string_view algorithm, std::string_view log_prefix);

} // namespace com::zentravox::jwx
