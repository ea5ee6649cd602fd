/*
 * Runs the server's end of a signed key exchange and encrypts the credentials that travel in it.
 * The constructor draws a key pair and an IV, which hello sends; Login_Message::parse turns the
 * answer into bytes of checked sizes for verify. verify stores the shared key and the digest of
 * both IVs, and reply signs and encrypts with them, so it must come after a verify that succeeded.
 */
#include "server/webrtc/session/login_exchange.hpp"

#include <mbedtls/platform_util.h>

#include <utility>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/encryption/crypt.hpp"
#include "crypto_backend/base64.hpp"
#include "crypto_backend/cipher/cipher.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox::server::webrtc {
namespace {

namespace crypto = zentravox3::voxnative_crypto;
using crypto::Base64;

constexpr std::size_t iv_size = 16;
constexpr std::size_t number_size = sizeof(p256::Number);

/// A point is x and y, and a signature r and s.
constexpr std::size_t pair_size = 2 * number_size;

Bytes joined(Byte_View first, Byte_View second) {
    Bytes both;
    Byte_Writer(both).bytes(first).bytes(second);
    return both;
}

// Needs pair_size bytes, which parse and is_proof check beforehand. The braces make the reads run
// left to right, so the first half is read first.
std::pair<p256::Number, p256::Number> halves_of(Byte_View pair) {
    Byte_Reader reader(pair);
    return {reader.array<number_size>(), reader.array<number_size>()};
}

p256::Public_Key read_point(const Cryptlib& cryptlib, Byte_View pair) {
    const auto [x, y] = halves_of(pair);
    return p256::make_public_key(cryptlib, x, y);
}

std::string point_text(const p256::Public_Key& key) {
    return Base64::encode(joined(key->get_x(), key->get_y()));
}

// Text that is not Base64 becomes empty bytes, which the size checks in parse and is_proof then
// refuse.
Bytes decoded(const ParameterParser& command, std::string_view name) {
    return Base64::try_decode(command.getParamValue(name)).value_or(Bytes());
}

/// The text that is hashed is nearly DER: its length byte counts the header too. Identifiers depend on that.
std::string unique_identifier_of(Byte_View identity) {
    // Two integers of 2 + 32 bytes make 68, and the header's own 2 bytes make 70, which is 0x46.
    constexpr std::array<std::uint8_t, 2> sequence{0x30, 0x46};
    constexpr std::array<std::uint8_t, 2> integer{0x02, 0x20};
    const auto [x, y] = halves_of(identity);
    Bytes buffer;
    Byte_Writer(buffer).bytes(sequence).bytes(integer).bytes(x).bytes(integer).bytes(y);
    return Crypt::getHashValue(Base64::encode(buffer));
}

} // namespace

std::optional<Login_Message> Login_Message::parse(std::string_view text) {
    constexpr std::size_t smallest_credentials = 128;
    constexpr std::size_t largest_credentials = 256;

    const ParameterParser command(text);
    Login_Message login{decoded(command, "pk"), decoded(command, "iv"), decoded(command, "cred")};
    const std::size_t size = login.encrypted_credentials.size();
    if (login.public_key.size() != pair_size || login.iv.size() != iv_size) return std::nullopt;
    // These are decoded bytes, and counter mode keeps the length of the text. A point and a
    // signature of 64 bytes take 88 Base64 characters each, so 176 go to them alone.
    if (size < smallest_credentials || size > largest_credentials) return std::nullopt;
    return login;
}

// Keeps a reference to the credentials, which must outlive the exchange.
Login_Exchange::Login_Exchange(Credentials& credentials)
    : m_credentials(credentials),
      m_ephemeral(p256::generate_key_pair(credentials.cryptlib)),
      m_iv(credentials.random.get_bytes(iv_size)) {}

Login_Exchange::~Login_Exchange() {
    // A plain fill just before destruction could be optimised away; this call is made not to be.
    mbedtls_platform_zeroize(m_shared_key.data(), m_shared_key.size());
    mbedtls_platform_zeroize(m_digest.data(), m_digest.size());
}

std::string Login_Exchange::hello() const {
    return ParameterBuilder("serverhello")
        .add("pk", point_text(m_ephemeral.public_key))
        .add("iv", Base64::encode(m_iv))
        .getResult();
}

std::optional<std::string> Login_Exchange::verify(const Login_Message& login) {
    const Cryptlib& cryptlib = m_credentials.cryptlib;
    try {
        m_shared_key = p256::ecdh_shared(m_ephemeral.private_key, read_point(cryptlib, login.public_key));
        // The browser's IV comes first. Both sides sign this digest, so the order is part of the
        // protocol.
        m_digest = crypto::Sha<256>::hash(cryptlib, joined(login.iv, m_iv));

        // Needs the shared key set above. Decrypting with a wrong key yields noise rather than an
        // error, and is_proof then refuses it.
        const ParameterParser credentials(text_of(apply_cipher(login.encrypted_credentials, login.iv)));
        const Bytes identity = decoded(credentials, "id");
        if (is_proof(identity, decoded(credentials, "proof"))) return unique_identifier_of(identity);
    } catch (const std::exception&) {
        // One of the browser's points is not on the curve.
    }
    return std::nullopt;
}

std::string Login_Exchange::reply(std::string_view ice_user_fragment, std::string_view ice_password) const {
    const auto [r, s] = p256::decode_signature(p256::sign(m_credentials.identity.private_key, m_digest));
    const std::string credentials = ParameterBuilder("credentials")
                                        .add("id", point_text(m_credentials.identity.public_key))
                                        .add("proof", Base64::encode(joined(r, s)))
                                        .add("fingerprint", m_credentials.main_fingerprint)
                                        .add("ice-ufrag", ice_user_fragment)
                                        .add("ice-pwd", ice_password)
                                        .getResult();
    // The browser's text used the same key with its own IV. In counter mode one key and IV give
    // one key stream, so this direction takes the server's IV.
    return ParameterBuilder("serverlogin")
        .add("cred", Base64::encode(apply_cipher(bytes_of(credentials), m_iv)))
        .getResult();
}

bool Login_Exchange::is_proof(Byte_View identity, Byte_View signature) const {
    if (identity.size() != pair_size || signature.size() != pair_size) return false;
    const auto [r, s] = halves_of(signature);
    // The signature arrives as bare r and s and is encoded for the library here; reply does the
    // reverse.
    return p256::verify(read_point(m_credentials.cryptlib, identity), p256::encode_signature(r, s), m_digest);
}

/// Counter mode encrypts and decrypts alike.
Bytes Login_Exchange::apply_cipher(Byte_View text, Byte_View iv) const {
    const auto cipher =
        crypto::make_cipher(m_credentials.cryptlib, crypto::Cipher_Direction::encrypt, crypto::Cipher_Mode::ctr,
                            /*padding=*/false, m_shared_key.data(), iv.data());
    Bytes result(text.size());
    cipher->process(text.data(), text.size(), result.data(), result.size());
    return result;
}

} // namespace com::zentravox::server::webrtc
