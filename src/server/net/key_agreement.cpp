/*
 * Answers a client's opening command and then turns its next one into shared keys, by Ed25519 or
 * X25519. `begin` parses the command into a `Request`, picks the branch, sets cipher and IV,
 * writes the answer and leaves in the connection what the second step needs. The matching second
 * step takes this data out, checks that the client's identity signed its new key, and derives the
 * secret. The login state moves from `fresh` to `answered` to `keys_set`, and only when a step
 * succeeds.
 */
#include "server/net/key_agreement.hpp"

#include <optional>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/ecc_key.hpp"
#include "common/encryption/random_number.hpp"
#include "common/net/key_agreement_format.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox::server::net {

namespace certificates = zentravox3::certificates;
namespace ed25519 = zentravox3::ed25519;
namespace c25519 = voxnative_crypto::c25519;

using Sha256 = zentravox3::voxnative_crypto::Sha<256>;

namespace {

using namespace key_agreement;
using Alpha = std::array<std::uint8_t, alpha_size>;

constexpr unsigned x25519_variant = 1;

/// Whether `proof` is the signature of the identity `omega`.
bool is_signed_by(std::string_view omega, Byte_View message, std::string_view proof) {
    // A proof that does not decode counts as not signed.
    const auto signature = Crypt::decodeBase64(proof, proof.size());
    return signature && Ecc_Key::from_text(omega).verify(message, *signature);
}

std::string sign_with(const certificates::Certificate_Data& holder, Byte_View message) {
    ed25519::Signature_t signature;
    ed25519::sign(signature, message.data(), message.size(), holder.get_public_key().key, holder.get_private_key().key);
    return Crypt::encodeBase64(signature);
}

// Both answers begin with these fields. The callers append the time, the proof and, for X25519,
// the public key.
ParameterBuilder start_answer(std::string_view name, const Cert_Data& certificate, Byte_View beta,
                              std::string_view omega) {
    ParameterBuilder answer(name);
    answer.add("l", certificate.l).add("beta", Crypt::encodeBase64(beta)).add("omega", omega).add("ot", 1);
    return answer;
}

} // namespace

/// A `clientinitiv`.
struct Key_Agreement::Request {
    // Returns the first error it meets. The fields may then be half filled and must not be used.
    Error read(const ParameterParser& command) {
        std::optional<unsigned> variant;
        // Without `a` the client gets Ed25519, and `a=1` selects X25519. Any other number, such as
        // 2, is refused rather than taken for one of the two.
        if (command.get("a", variant) || (variant && variant != x25519_variant)) return Error::invalid_parameter;
        wants_x25519 = variant.has_value();

        std::string alpha_text;
        if (auto error = command.get("alpha", alpha_text)) return error;
        if (auto error = command.get("omega", omega)) return error;

        std::optional<Protocol_Encryption_Cipher> asked;
        if (command.get("c", asked)) return Error::invalid_parameter;
        cipher = asked.value_or(Protocol_Encryption_Cipher::AES_128);
        const auto decoded = decode_exactly<Alpha>(alpha_text);
        // `alpha` has to decode to exactly `alpha_size` bytes. A cipher without a bit could never
        // match `allowed_ciphers`, and is refused here for both branches.
        if (cipher_bit(cipher) == 0 || !decoded) return Error::invalid_parameter;
        alpha = *decoded;
        return Error::ok;
    }

    bool wants_x25519;
    Alpha alpha;
    std::string omega;
    Protocol_Encryption_Cipher cipher;
};

Error Key_Agreement::begin(Connection& connection, const ParameterParser& command, std::string& answer) {
    Request request{};
    if (auto error = request.read(command)) return error;
    // A connection gets one agreement. After a successful answer the state is `answered`, so a
    // second `clientinitiv` ends here, before it could replace the stored handshake and the IV.
    if (connection.login_state() != Login_State::fresh) {
        m_log.devel(request.wants_x25519 ? "invalid login phase" : "please do not hack me");
        return Error::connection_lost;
    }
    const Error error = request.wants_x25519 ? processClientInitIVXAlpha(connection, request, answer)
                                             : processClientInitIVExpand2(connection, request, answer);
    if (!error) connection.set_login_state(Login_State::answered);
    return error;
}

Error Key_Agreement::processClientInitIVExpand2(Connection& connection, const Request& request, std::string& answer) {
    // The set starts empty, so this branch refuses everyone until `allow_ciphers` is called. A
    // request without `c` is tested as AES_128.
    if ((allowed_ciphers() & cipher_bit(request.cipher)) == 0) return Error::invalid_parameter;
    const auto certificate = m_store.getEphemeralCertData();
    // The stored proof goes into the answer as it is, so there has to be one. The X25519 branch
    // signs its own and needs only the certificate.
    if (!certificate || certificate->proof.empty()) return Error::connection_lost;

    Ed25519_Handshake handshake{request.omega, certificate};
    RandomNumberTSPWrapper::getRandomNumber().getRandomData(handshake.beta);
    connection.set_protocol_encryption_cipher(request.cipher);
    connection.set_encryption_type(Shared_Secret_Type::ed25519);
    // The IV is alpha directly followed by beta, hence the offset `alpha.size()` in the second
    // call.
    connection.setIV(request.alpha, 0);
    connection.setIV(handshake.beta, request.alpha.size());

    answer = start_answer("initivexpand2", *certificate, handshake.beta, m_store.omega())
                 .add("proof", certificate->proof)
                 .add("time", DateTimeHelper::getTimestamp(m_clock))
                 .getResult();
    // The certificate stays with the handshake, because `processClientEK` needs the private key
    // that belongs to the certificate just sent.
    connection.store_encryption_data(std::move(handshake));
    return Error::ok;
}

Error Key_Agreement::processClientInitIVXAlpha(Connection& connection, const Request& request, std::string& answer) {
    const auto certificate = m_store.getEphemeralCertData();
    if (!certificate) return Error::connection_lost;
    const X25519_Key_Pair keys = m_store.getEphemeralX25519Key();
    // Read once: the `time` in the answer has to be the one that is signed, or the client could
    // not verify the proof.
    const std::uint64_t now = DateTimeHelper::getTimestamp(m_clock);

    std::array<std::uint8_t, x25519_beta_size> beta;
    RandomNumberTSPWrapper::getRandomNumber().getRandomData(beta);
    // This branch is fixed to AES_256. Neither `allowed_ciphers` nor the request's `c` changes
    // that.
    connection.set_protocol_encryption_cipher(Protocol_Encryption_Cipher::AES_256);
    connection.set_encryption_type(Shared_Secret_Type::x25519_alpha);
    // Unlike in the Ed25519 branch, alpha enters the IV as its 32-byte SHA-256 hash. Beta goes in
    // unchanged.
    connection.set_iv_first(text_of(Sha256::hash(m_cryptlib, request.alpha)));
    connection.set_iv_second(text_of(beta));

    answer = start_answer("initivxalpha", *certificate, beta, m_store.omega())
                 .add("time", now)
                 .add("epsilon", keys.public_key.serialized())
                 .add("proof", sign_with(certificate->ephemeral, dated_key(keys.public_key.bytes(), now)))
                 .getResult();
    connection.store_encryption_data_x25519_alpha({request.omega, certificate, keys.private_key});
    return Error::ok;
}

Error Key_Agreement::processClientEK(Connection& connection, const ParameterParser& command, Packet_Number next) {
    std::string ek_text;
    std::string proof;
    if (auto error = command.get("ek", ek_text)) return error;
    if (auto error = command.get("proof", proof)) return error;
    // Taking the data out makes a handshake good for one try: a repeated `clientek` finds none and
    // gets `connection_lost`. A command without `ek` or `proof` returns earlier and leaves the
    // data in place.
    const auto handshake = connection.get_and_clear_encryption_data();
    const auto ek = decode_exactly<ed25519::Public_Key_t>(ek_text);
    if (!handshake || !ek) return Error::connection_lost;

    Bytes message;
    // The signed message is the client's key followed by this handshake's beta, so a proof made
    // for a different beta does not match.
    Byte_Writer(message).bytes(*ek).bytes(handshake->beta);
    if (!is_signed_by(handshake->client_omega, message, proof)) return Error::connection_lost;

    ed25519::Shared_Secret_t secret;
    const auto result = certificates::Ed25519::calc_shared_secret(secret, certificates::Public_Key(*ek),
                                                                  handshake->certificate->ephemeral.get_private_key());
    if (result != certificates::ErrorCode::OK) return Error::connection_lost;

    connection.set_command_encryption_ready(next);
    if (!connection.setSharedSecretData_ed25519(secret, handshake->client_omega)) return Error::connection_lost;
    // Comes last, so that a connection whose secret was refused does not count as `keys_set`.
    connection.set_login_state(Login_State::keys_set);
    return Error::ok;
}

Error Key_Agreement::processClientIVXAlpha(Connection& connection, const ParameterParser& command, Packet_Number next) {
    std::string epsilon_text;
    std::string proof;
    std::string time_text;
    if (auto error = command.get("epsilon", epsilon_text)) return error;
    if (auto error = command.get("proof", proof)) return error;
    if (auto error = command.get("time", time_text)) return error;
    const auto handshake = connection.get_and_clear_encryption_data_x25519_alpha();
    const auto epsilon = decode_exactly<c25519::Bytes>(epsilon_text);
    const auto time = strings::Number::parse<std::int64_t>(time_text);
    if (!handshake || !epsilon || !time) return Error::connection_lost;

    const auto now = static_cast<std::int64_t>(DateTimeHelper::getTimestamp(m_clock));
    // Both bounds are included. If the largest difference were 60 and `now` 1000, times from 940
    // to 1060 would pass. The values are signed, so a small `now` cannot wrap the lower bound.
    if (*time < now - largest_time_difference || *time > now + largest_time_difference) {
        m_log.warning("client server time difference too large - abort connection");
        return Error::the_time_difference_between_server_and_client_is_too_large;
    }
    // The signature covers the key together with the time tested above, so neither can be
    // exchanged alone.
    if (!is_signed_by(handshake->client_omega, dated_key(*epsilon, static_cast<std::uint64_t>(*time)), proof)) {
        return Error::connection_lost;
    }

    // The secret is not the raw product of the kept private key and `epsilon` but its SHA-256
    // hash.
    const auto secret = Sha256::hash(m_cryptlib, handshake->private_key.scalar_multiplication_with(*epsilon));
    connection.set_command_encryption_ready(next);
    if (!connection.setSharedSecretData_x25519_alpha(secret, handshake->client_omega)) return Error::connection_lost;
    connection.set_login_state(Login_State::keys_set);
    return Error::ok;
}

} // namespace com::zentravox::server::net
