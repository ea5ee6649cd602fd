#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/bytes.hpp"
#include "server/extras/tokens/jwt.hpp"

namespace com::zentravox::jwx {

enum class HMAC_Algorithm : std::int32_t { HS256, HS384, HS512 };

std::string_view hmac_algorithm_name(HMAC_Algorithm algorithm);

/// Signs and verifies tokens with a shared key of any length. It is itself a `Sign_Function`.
class HMACSignVerifyFunction {
public:
    HMACSignVerifyFunction(HMAC_Algorithm algorithm, Bytes key) : m_key(std::move(key)), m_algorithm(algorithm) {}

    std::string_view algorithm_name() const { return hmac_algorithm_name(m_algorithm); }

    /// Both answer "invalid parameter" to a header that names another algorithm.
    Result<std::string> sign(const Json& header, std::string_view signing_input) const;
    /// Compares the texts, so only the canonical encoding passes; any other gives "invalid checksum".
    Error verify(const Json& header, std::string_view signing_input, std::string_view signature) const;

    Result<std::string> operator()(const Json& header, std::string_view signing_input) const {
        return sign(header, signing_input);
    }

private:
    Bytes m_key;
    HMAC_Algorithm m_algorithm;
};

} // namespace com::zentravox::jwx
