/*
 * Makes and loads certificates with their private keys, and gives their fingerprints.
 * makeSelfSignedCertificate draws an RSA key and writes key and certificate as PEM, the form that
 * Main_Certificate reads. Login_Certificate takes DER instead, and its key comes from
 * m_shared_key. One Random serves the key, the serial number and the signature of a new
 * certificate.
 */
#include "server/webrtc/dtls/certificate.hpp"

#include <mbedtls/rsa.h>
#include <mbedtls/sha256.h>

#include <chrono>
#include <ctime>

namespace com::zentravox::server::webrtc {
namespace {

using Certificate_Writer =
    Mbedtls_Object<mbedtls_x509write_cert, mbedtls_x509write_crt_init, mbedtls_x509write_crt_free>;
using Output_Buffer = std::array<std::uint8_t, 4096>;

/// The terminating zero is how mbedtls tells PEM from DER.
Byte_View with_terminator(const std::string& text) {
    return bytes_of({text.c_str(), text.size() + 1});
}

std::string terminated_text(const Output_Buffer& buffer) {
    return {buffer.begin(), std::ranges::find(buffer, 0)};
}

std::string validity_text(std::chrono::sys_seconds time) {
    const std::time_t seconds = time.time_since_epoch().count();
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, sizeof "YYYYMMDDhhmmss"> text{};
    // 14 digits and the zero fill the 15 bytes. A year of five digits does not fit; strftime then
    // returns 0, and the text is empty.
    return {text.data(), std::strftime(text.data(), text.size(), "%Y%m%d%H%M%S", &utc)};
}

void generate_key(Private_Key& key, unsigned bits, Random& random) {
    constexpr auto failure = "failed to generate private key";
    constexpr int public_exponent = 65537;
    // The setup gives the key its RSA context, which mbedtls_pk_rsa then hands out to be filled.
    // The key must not have been set up before.
    check_tls(mbedtls_pk_setup(key.get(), mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)), failure);
    check_tls(mbedtls_rsa_gen_key(mbedtls_pk_rsa(*key.get()), draw_random, &random, bits, public_exponent), failure);
}

void set_validity(Certificate_Writer& writer) {
    using namespace std::chrono;
    // Starts a day back, so that a peer whose clock is somewhat behind accepts it. 18275 days make
    // about 50 years.
    const sys_seconds from = floor<seconds>(system_clock::now()) - days(1);
    // It refuses a year that has no four digits, and the library's default then stays.
    mbedtls_x509write_crt_set_validity(writer.get(), validity_text(from).c_str(),
                                       validity_text(from + days(18275)).c_str());
}

std::string write_certificate(Private_Key& key, const std::string& subject, Random& random) {
    constexpr auto failure = "failed to create self signed certificate";
    constexpr std::size_t serial_size = 20;

    Certificate_Writer writer;
    mbedtls_x509write_crt_set_md_alg(writer.get(), MBEDTLS_MD_SHA256);
    // The writer keeps only pointers to the key, so the key must live until the PEM is written.
    // Subject and issuer share key and name, which makes the certificate self-signed.
    mbedtls_x509write_crt_set_subject_key(writer.get(), key.get());
    mbedtls_x509write_crt_set_issuer_key(writer.get(), key.get());
    set_validity(writer);
    const zentravox3::voxnative_crypto::curve::Integer serial(random.get_bytes(serial_size));
    check_tls(mbedtls_x509write_crt_set_serial(writer.get(), serial.get()), failure);
    check_tls(mbedtls_x509write_crt_set_subject_name(writer.get(), subject.c_str()), failure);
    check_tls(mbedtls_x509write_crt_set_issuer_name(writer.get(), subject.c_str()), failure);

    Output_Buffer pem{};
    // This step signs, and so it needs the random source. mbedtls reports an error if the buffer
    // is too small, rather than cutting the text.
    check_tls(mbedtls_x509write_crt_pem(writer.get(), pem.data(), pem.size(), draw_random, &random), failure);
    return terminated_text(pem);
}

std::string write_key(Private_Key& key) {
    Output_Buffer pem{};
    check_tls(mbedtls_pk_write_key_pem(key.get(), pem.data(), pem.size()), "failed to create private key");
    return terminated_text(pem);
}

} // namespace

std::string Certificate::fingerprint() const {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::array<std::uint8_t, 32> digest;
    // The last 0 selects SHA-256; a 1 would give SHA-224.
    check_tls(mbedtls_sha256_ret(der().data(), der().size(), digest.data(), 0), "failed to fingerprint a certificate");

    std::string text = "sha-256 ";
    // Byte 0xAB adds "AB:", high digit first. The colon behind the last byte is taken off below.
    for (const std::uint8_t byte : digest) text += {digits[byte / 16], digits[byte % 16], ':'};
    text.pop_back();
    return text;
}

Bytes Certificate::key_der() {
    Output_Buffer buffer;
    const int size =
        check_tls(mbedtls_pk_write_key_der(key(), buffer.data(), buffer.size()), "failed to create private key");
    // mbedtls writes DER at the end of the buffer and returns its length, so a key of 1190 bytes
    // fills the last 1190 of the 4096.
    return {buffer.end() - size, buffer.end()};
}

Main_Certificate::Main_Certificate(const Certificate_Texts& texts) {
    const Byte_View certificate = with_terminator(texts.certificate);
    const Byte_View private_key = with_terminator(texts.key);
    constexpr auto bad_certificate = "failed to parse certificate";
    // mbedtls would take DER as well, but the properties that hold these texts cannot.
    if (texts.certificate.find("-----BEGIN") == std::string::npos)
        check_tls(MBEDTLS_ERR_X509_INVALID_FORMAT, bad_certificate);
    check_tls(mbedtls_x509_crt_parse(chain(), certificate.data(), certificate.size()), bad_certificate);
    // No password is given, so an encrypted key is refused.
    check_tls(mbedtls_pk_parse_key(key(), private_key.data(), private_key.size(), nullptr, 0), "failed to private key");
}

namespace {
constexpr auto login_certificate_failure = "failed access login certificate";
}

Login_Certificate::Login_Certificate(Byte_View certificate_der, Byte_View key_der, Random& random, std::size_t signers)
    : m_shared_key(key_der, signers, random, login_certificate_failure) {
    // mbedtls copies the DER here, so certificate_der need not outlive the constructor.
    check_tls(mbedtls_x509_crt_parse_der(chain(), certificate_der.data(), certificate_der.size()),
              login_certificate_failure);
    // Main_Certificate parses its key into key(); here m_shared_key, built from key_der above,
    // lends one.
    m_shared_key.lend_to(key());
}

Certificate_Texts makeSelfSignedCertificate(Random& random, const std::string& subject, unsigned key_bits) {
    Private_Key key;
    // The key must be complete before either text is written. Both are made from it, so they
    // belong together.
    generate_key(key, key_bits, random);
    return {write_certificate(key, subject, random), write_key(key)};
}

} // namespace com::zentravox::server::webrtc
