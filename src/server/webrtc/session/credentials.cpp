#include "server/webrtc/session/credentials.hpp"

#include <mbedtls/asn1.h>
#include <mbedtls/base64.h>
#include <mbedtls/platform_util.h>

#include <zentravox/properties.h>

#include "base/scope_exit.hpp"
#include "server/keys/server_keys.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr auto certificate_subject = "C=ZZ,ST=None,L=None,O=Zentravox,CN=server.zentravox.invalid";

Cryptlib seed_generator() {
    try {
        return {};
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error(concat("unable to initialize random number generator: ", failure.what()));
    }
}

Certificate_Texts stored_certificate(Variables& properties, Random& random) {
    Certificate_Texts texts{properties.getVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE),
                            properties.getVariableAsString(VIRTUALSERVER_WEBRTC_PRIVATE_KEY)};
    if (texts.certificate.empty() && texts.key.empty()) {
        texts = makeSelfSignedCertificate(random, certificate_subject);
        properties.setVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE, texts.certificate);
        properties.setVariableAsString(VIRTUALSERVER_WEBRTC_PRIVATE_KEY, texts.key);
    }
    return texts;
}

void check_identity(int result) {
    if (result != 0) throw std::runtime_error(concat("invalid server identity: ", result));
}

/// Walks the DER of a key pair, whose faults are reported by the numbers that mbedtls has for them.
class Identity_Reader {
public:
    explicit Identity_Reader(Byte_Span der) : m_position(der.data()), m_end(der.data() + der.size()) {}

    void read_preamble() {
        constexpr std::array<std::uint8_t, 2> has_private_key{0x07, 0x80};
        if (read_length(MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != remaining())
            check_identity(MBEDTLS_ERR_ASN1_LENGTH_MISMATCH);
        if (read_length(MBEDTLS_ASN1_BIT_STRING) != has_private_key.size())
            check_identity(MBEDTLS_ERR_ASN1_INVALID_LENGTH);
        if (!std::equal(has_private_key.begin(), has_private_key.end(), m_position))
            check_identity(MBEDTLS_ERR_ASN1_INVALID_DATA);
        m_position += has_private_key.size();

        int key_size = 0;
        check_identity(mbedtls_asn1_get_int(&m_position, m_end, &key_size));
        if (key_size != sizeof(p256::Number)) check_identity(MBEDTLS_ERR_ASN1_INVALID_DATA);
    }

    p256::Number read_number() {
        zentravox3::voxnative_crypto::curve::Integer value;
        p256::Number digits;
        check_identity(mbedtls_asn1_get_mpi(&m_position, m_end, value.get()));
        check_identity(mbedtls_mpi_write_binary(value.get(), digits.data(), digits.size()));
        return digits;
    }

    std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_position); }

private:
    std::size_t read_length(int tag) {
        std::size_t length = 0;
        check_identity(mbedtls_asn1_get_tag(&m_position, m_end, &length, tag));
        return length;
    }

    std::uint8_t* m_position;
    const std::uint8_t* const m_end;
};

} // namespace

p256::Key_Pair parse_server_identity(const Cryptlib& cryptlib, std::string_view text) {
    std::array<std::uint8_t, 4096> der;
    const Scope_Exit wipe([&] { mbedtls_platform_zeroize(der.data(), der.size()); });
    std::size_t size = 0;
    check_identity(mbedtls_base64_decode(der.data(), der.size(), &size, bytes_of(text).data(), text.size()));

    Identity_Reader reader(Byte_Span(der).first(size));
    reader.read_preamble();
    const p256::Number x = reader.read_number();
    const p256::Number y = reader.read_number();
    p256::Key_Pair identity{p256::make_public_key(cryptlib, x, y),
                            p256::make_private_key(cryptlib, reader.read_number())};
    if (reader.remaining() != 0) check_identity(MBEDTLS_ERR_ASN1_LENGTH_MISMATCH);
    return identity;
}

Credentials::Credentials(Variables& properties, std::size_t login_signers, const Clock& clock)
    : cryptlib(seed_generator()),
      main_certificate(stored_certificate(properties, random)),
      login_certificate(keys::web_login_certificate(), keys::web_login_key(), random, login_signers),
      identity(parse_server_identity(cryptlib, properties.getVariableAsString(VIRTUALSERVER_KEYPAIR))),
      cookies(random, clock) {}

} // namespace com::zentravox::server::webrtc
