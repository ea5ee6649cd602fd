#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "common/encryption/certificates/generic_key.hpp"

namespace com::zentravox3::zvxcert {

enum class Certificate_Type : std::uint8_t {
    INTERMEDIATE = 0,
    WEBSITE = 1,
    ZVX_SERVER = 2,
    CODE = 3,
    TOKEN = 4,
    MYZVID_SIGN = 6,
    UPDATER = 7,
    EPHEMERAL_KEY = 0x20,
};

/// The bits of an intermediate's sign options are numbered like the types that they allow it to issue.
using Certificate_Sign_Option = Certificate_Type;

/// 0 for EPHEMERAL_KEY, which every holder may issue.
constexpr std::uint32_t sign_option_bit(Certificate_Sign_Option option) {
    return option <= Certificate_Type::UPDATER ? 1U << static_cast<unsigned>(option) : 0;
}

const char* certificate_type_str(Certificate_Type type);
const char* certificate_sign_option_str(Certificate_Sign_Option option);

/// The times that a certificate can store, in seconds since 1970: from the start of 2013 into 2149.
inline constexpr std::int64_t earliest_time = 1356998400;
inline constexpr std::int64_t latest_time = earliest_time + UINT32_MAX;

/// An implicit certificate: it holds no signature and no public key, but a point from which, together with the
/// issuer's public key, the holder's follows. As a request to an issuer it needs only its type, times and fields.
struct Certificate {
    Certificate_Type cert_type = Certificate_Type::EPHEMERAL_KEY;
    Generic_Key<Implicit_Cert_t> certificate_key{};
    std::int64_t valid_from = 0;
    std::int64_t valid_to = 0;

    std::uint32_t sign_options = 0; ///< INTERMEDIATE only.
    std::uint8_t server_byte = 0;   ///< ZVX_SERVER only; for the holder's own use.
    std::uint32_t server_word = 0;  ///< ZVX_SERVER only; for the holder's own use.
    std::string name{};             ///< INTERMEDIATE, WEBSITE, ZVX_SERVER and CODE.

    zentravox::Bytes raw{}; ///< The serialized form.

    std::size_t raw_size() const { return raw.size(); }

    /// The part of `raw` that the holder's key depends on, beside the point.
    zentravox::Byte_View hashed_data() const;

    bool lies_within(const Certificate& parent) const;
    bool may_issue(Certificate_Type type) const;
};

bool is_known_type(Certificate_Type type);

/// Reads the certificate at the start of `data`; `raw_size` then tells how long it was.
ErrorCode read_certificate(zentravox::Byte_View data, Certificate& certificate);

/// Serializes the key, times and fields of a certificate whose type is known and whose times can be stored.
zentravox::Bytes write_certificate(const Certificate& certificate);

/// The bytes, NUL included, that a text takes in a field of at most `max`. It is never cut inside a UTF-8 sequence.
std::size_t get_write_string_length(const char* text, std::size_t max);

/// Whether a WEBSITE certificate is for `host`. A name "*.b.c" matches every host that ends in ".b.c".
ErrorCode check_website_url(const Certificate& certificate, std::string_view host);

/// Whether `now` lies in [valid_from + before, valid_to + after).
ErrorCode check_time(const Certificate& certificate, std::time_t now, std::time_t before, std::time_t after);

} // namespace com::zentravox3::zvxcert
