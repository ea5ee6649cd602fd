#include "server/extras/tokens/hmac.hpp"

#include <mbedtls/md.h>
#include <sodium/utils.h>

#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "log/log.hpp"
#include "server/extras/tokens/base64url.hpp"

namespace com::zentravox::jwx {
namespace {

struct Algorithm {
    std::string_view name;
    mbedtls_md_type_t hash;
};

const Algorithm& describe(HMAC_Algorithm algorithm) {
    static constexpr std::array algorithms{
        Algorithm{"HS256", MBEDTLS_MD_SHA256},
        Algorithm{"HS384", MBEDTLS_MD_SHA384},
        Algorithm{"HS512", MBEDTLS_MD_SHA512},
    };
    const auto index = static_cast<std::size_t>(algorithm);
    if (index >= algorithms.size()) Log::critical("Unknown hmac algo");
    return algorithms[index];
}

Bytes hmac(mbedtls_md_type_t hash_type, Byte_View key, Byte_View message) {
    const mbedtls_md_info_t* hash = mbedtls_md_info_from_type(hash_type);
    Bytes mac(mbedtls_md_get_size(hash));
    if (const int code = mbedtls_md_hmac(hash, key.data(), key.size(), message.data(), message.size(), mac.data())) {
        Log_Channel{}.critical("Error during hmac: ", zentravox3::voxnative_crypto::mbedtls_error_text(code));
    }
    return mac;
}

bool equal_in_constant_time(std::string_view left, std::string_view right) {
    return left.size() == right.size() && sodium_memcmp(left.data(), right.data(), left.size()) == 0;
}

} // namespace

std::string_view hmac_algorithm_name(HMAC_Algorithm algorithm) {
    return describe(algorithm).name;
}

Result<std::string> HMACSignVerifyFunction::sign(const Json& header, std::string_view signing_input) const {
    if (!names_algorithm(header, algorithm_name(), "invalid header in hmac verification - ")) {
        return Error::invalid_parameter;
    }
    return base64url_encode(hmac(describe(m_algorithm).hash, m_key, bytes_of(signing_input)));
}

Error HMACSignVerifyFunction::verify(const Json& header, std::string_view signing_input,
                                     std::string_view signature) const {
    const Result<std::string> expected = sign(header, signing_input);
    if (const auto* error = std::get_if<Error>(&expected)) return *error;
    return equal_in_constant_time(std::get<std::string>(expected), signature) ? Error::ok : Error::invalid_checksum;
}

} // namespace com::zentravox::jwx
