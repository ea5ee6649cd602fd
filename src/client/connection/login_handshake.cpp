/*
 * Runs the client's side of a login, from the opening command to the connected state. `begin`
 * prepares the IV and starts the engine. `agree_on_keys` checks the server's offer, lets the host
 * judge its identity, answers with a fresh key and then queues the login itself.
 * `processInitServer` takes over what the server sends when it accepts. The identity and the hwid
 * that `begin` stores are used by the key agreement, so it must run first. The two later steps
 * work under the state's lock, which the key agreement drops while it checks the offer and asks
 * the host.
 */
#include "client/connection/login_handshake.hpp"

#include <array>
#include <optional>
#include <utility>

#include "client/connection/notification_reading.hpp"
#include "client/connection/quota_units.hpp"
#include "common/encryption/certificates/ed25519_keys.hpp"
#include "common/encryption/crypt.hpp"
#include "common/net/key_agreement_format.hpp"
#include "common/packet/cipher_list.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox::client {
namespace {

namespace c25519 = voxnative_crypto::c25519;
namespace certificates = zentravox3::certificates;
using key_agreement::alpha_size;
using Sha256 = zentravox3::voxnative_crypto::Sha<256>;

// The first bound is inclusive and the second exclusive, as their names say; the comparisons in
// `accept_login` must keep to that.
constexpr std::uint64_t first_build_with_latency_deviation = 14783;
constexpr std::uint64_t last_build_without_compression = 1338364251;

constexpr std::string_view refused_iv = "can not process iv data";
constexpr std::string_view no_secret = "failed to calculate encryption data";

std::uint32_t random_counter() {
    std::array<std::uint8_t, sizeof(std::uint32_t)> bytes{};
    RandomNumberTSPWrapper::getRandomNumber().getRandomData(bytes);
    return load_big_endian<std::uint32_t>(bytes.data());
}

// Hashes the result of the X25519 multiplication with SHA-256, so that the raw product is not used
// as the secret. Both sides reach the same hash, each from its own private key and the other's
// public one.
auto x25519_agreement_hash(const c25519::C25519_Private_Key& own,
                           const zentravox3::voxnative_crypto::Cryptlib& cryptlib, const c25519::Bytes& others) {
    return Sha256::hash(cryptlib, own.scalar_multiplication_with(others));
}

} // namespace

// Reads the number two places after the first colon, past the colon and a space, and drops a
// closing bracket: "3.1 [Build: 15000]" gives 15000. Without a colon it skips one character, so
// "[15000]" gives the same. Text that is too short or holds no number gives 0, which counts as
// older than any build.
std::uint64_t build_number_of(std::string_view version) {
    const std::size_t colon = version.find(':');
    const std::size_t start = colon == std::string_view::npos ? 1 : colon + 2;
    if (start >= version.size()) return 0;
    if (version.ends_with(']')) version.remove_suffix(1);
    return strings::Number::parse<std::uint64_t>(version.substr(start)).value_or(0);
}

Error Login_Handshake::begin(std::unique_ptr<KeyManager> identity, std::string hwid) {
    m_pIdentity = std::move(identity);
    m_hwid = std::move(hwid);

    const std::string random = c25519::random_byte_string(alpha_size);
    const Byte_View alpha = bytes_of(random);
    PacketHandler& engine = m_state.m_pPacketHandler;
    // The server chooses the scheme only later, so the IV is begun in both forms: alpha itself at
    // offset 0, which Ed25519 continues with beta at `alpha_size`, and alpha's SHA-256, which
    // X25519 completes with beta as the second part.
    engine.setIV(m_state.m_serverEndpoint, alpha, 0);
    if (!engine.setIVFirst(m_state.m_serverEndpoint, text_of(Sha256::hash(m_state.services.cryptlib, alpha)))) {
        m_state.log.warning("failed to set proper iv first - abort");
        return Error::failed_connection_initialization;
    }

    ParameterBuilder command("clientinitiv");
    command.add("alpha", Crypt::encodeBase64(alpha)).add("omega", m_pIdentity->getPublicKey()).add("ot", 1);
    // A host that checks the server's identity needs the scheme that proves it.
    const bool allow_x25519 = !m_state.services.host.onCheckServerUniqueIdentifierEvent;
    engine.start_new_connection(command.getResult(), random_counter(), allowed_ciphers(), allow_x25519);
    return Error::ok;
}

std::vector<Protocol_Encryption_Cipher> Login_Handshake::allowed_ciphers() const {
    const std::string text = m_own.record().getVariableAsString(CLIENT_ENCRYPTION_CIPHERS);
    // A list that cannot be parsed does not stop the login. It is logged, and both AES sizes are
    // offered instead.
    if (auto ciphers = parse_cipher_list(text)) return *std::move(ciphers);
    m_state.log.error("Ignored invalid ", registeredClientVariables().getVariableName(CLIENT_ENCRYPTION_CIPHERS), ' ',
                      text);
    return {Protocol_Encryption_Cipher::AES_256, Protocol_Encryption_Cipher::AES_128};
}

Error Login_Handshake::agree_on_keys(const ParameterParser& command, Key_Scheme scheme) {
    auto lock = m_state.lock();
    m_state.m_pPacketHandler.set_init_done();
    const auto link = m_state.m_pPacketHandler.connection();
    // A key command outside the connecting phase, or another one after the keys are set, is turned
    // down before it can change the link.
    if (m_state.m_connectStatus != STATUS_CONNECTING) return Error::undefined_error;
    if (!link) return abort(refused_iv);
    if (link->isCryptoInitComplete()) return Error::undefined_error;
    // Without this the server could choose the scheme that merely names its identity, although
    // `begin` had ruled it out for a host that checks identities.
    if (scheme == Key_Scheme::x25519 && !m_state.m_pPacketHandler.asked_for_x25519()) {
        return abort("received a key agreement that was not asked for");
    }

    // The checks take their time, and the host may call the handler from its own.
    lock.unlock();
    Key_Offer offer;
    const std::uint64_t now = DateTimeHelper::getTimestamp(m_state.services.clock);
    if (auto error = read_key_offer(command, scheme, now, m_state.log, offer)) return error;
    if (auto error = ask_host_about(offer.omega)) return error;
    lock.lock();
    // While the lock was open, the host may have stopped or started again. The offer belongs to
    // the old link, so it must not set keys on another; that is no error of the new one.
    if (m_state.m_pPacketHandler.connection() != link) return Error::ok;

    if (auto error = scheme == Key_Scheme::x25519 ? answer_x25519(*link, offer) : answer_ed25519(*link, offer)) {
        return error;
    }
    // Queued after the secret is set, unlike the key answer before it, since by now both sides can
    // derive the keys.
    return m_sender.send_initial(
        ParameterBuilder("clientinit").insertPlainString(m_own.take_login_parameters()).add("hwid", m_hwid));
}

// Must run without the lock, because the host may call back into the handler. The server is known
// to the host by the hash of its public key, and the text passed is valid only during the call.
Error Login_Handshake::ask_host_about(const std::string& server_key) const {
    const auto check = m_state.services.host.onCheckServerUniqueIdentifierEvent;
    if (!check) return Error::ok;
    int cancel = 0;
    check(m_state.m_serverConnectionHandlerID, Crypt::getHashValue(server_key).c_str(), &cancel);
    // Exactly 1 refuses the server. A host that leaves the 0 alone, or writes another value,
    // accepts it.
    if (cancel != 1) return Error::ok;
    m_state.log.info("Received invalid ServerUniqueIdentifier from server, disconnected");
    return Error::invalid_server_id;
}

// Each answer is queued before the secret is set, because the server must be able to read it without.

Error Login_Handshake::answer_ed25519(Connection& link, const Key_Offer& offer) {
    if (!link.set_encryption_type(Shared_Secret_Type::ed25519) || !link.setIV(offer.beta, alpha_size)) {
        return abort(refused_iv);
    }
    certificates::Public_Key public_key;
    certificates::Private_Key private_key;
    // A new key pair for each agreement. The secret is worked out before the answer is queued, so
    // a failure here sends nothing.
    certificates::Ed25519::create_keypair(public_key, private_key);
    zentravox3::ed25519::Shared_Secret_t secret{};
    if (certificates::Ed25519::calc_shared_secret(secret, offer.ephemeral_key, private_key) !=
        certificates::ErrorCode::OK) {
        return abort(no_secret);
    }

    Bytes message;
    // The proof covers the new key and the server's beta, which ties it to this agreement; the
    // server has to join them in the same order.
    Byte_Writer(message).bytes(public_key.key).bytes(offer.beta);
    m_sender.send_initial(
        ParameterBuilder("clientek").add("ek", Crypt::encodeBase64(public_key.key)).add("proof", prove(message)));
    return link.setSharedSecretData_ed25519(secret, offer.omega) ? Error::ok : abort(no_secret);
}

Error Login_Handshake::answer_x25519(Connection& link, const Key_Offer& offer) {
    if (!link.set_encryption_type(Shared_Secret_Type::x25519_alpha) || !link.set_iv_second(text_of(offer.beta))) {
        return abort(refused_iv);
    }
    const auto private_key = c25519::C25519_Private_Key::random();
    const auto public_key = private_key.public_key();
    // The same time goes into the proof and the command, as the server needs it to rebuild the
    // signed message. This mirrors the check of the server's own epsilon.
    const std::uint64_t now = DateTimeHelper::getTimestamp(m_state.services.clock);
    m_sender.send_initial(ParameterBuilder("clientivxalpha")
                              .add("epsilon", public_key.serialized())
                              .add("proof", prove(key_agreement::dated_key(public_key.bytes(), now)))
                              .add("time", now));

    const auto secret = x25519_agreement_hash(private_key, m_state.services.cryptlib, offer.epsilon);
    return link.setSharedSecretData_x25519_alpha(secret, offer.omega) ? Error::ok : abort(no_secret);
}

// Signs with the identity's private key, which shows that the client owns the "omega" it sent in
// `begin`.
std::string Login_Handshake::prove(Byte_View data) const {
    return Crypt::encodeBase64(m_pIdentity->sign(data.data(), data.size(), RandomNumberTSPWrapper::getRandomNumber()));
}

// Logs and returns the error, no more; the caller must return it in turn to end the login.
Error Login_Handshake::abort(std::string_view reason) const {
    m_state.log.warning(reason, " - abort connection");
    return Error::failed_connection_initialization;
}

Error Login_Handshake::processInitServer(const ParameterParser& command) {
    auto lock = m_state.lock();
    // A repeated or late acceptance changes nothing and is not treated as a failure.
    if (m_state.m_connectStatus != STATUS_CONNECTING) {
        m_state.log.warning("Received Error (2)");
        return Error::ok;
    }
    const auto link = m_state.m_pPacketHandler.connection();
    if (!link) return Error::connection_lost;

    std::string nickname;
    std::uint16_t protocol_version = 0;
    int talk_power = 0;
    if (auto error = read_parameters(command, "acn", nickname, "aclid", m_state.m_clientID, "pv", protocol_version,
                                     "client_talk_power", talk_power)) {
        return error;
    }
    // Set before `accept_login`, which uses the version to choose how the server's variables are
    // read.
    m_state.m_serverProtocolVersion = protocol_version;
    if (auto error = accept_login(*link, command)) return error;

    m_state.enter(STATUS_CONNECTED);
    m_state.events.post(&ClientUIFunctions::onServerProtocolVersionEvent, protocol_version);
    // What the host has changed since the login went out must be sent before the server's nickname replaces it.
    m_own.updateSelfClient();
    m_own.adopt(CLIENT_NICKNAME, nickname);
    m_own.record().setVariableAsInt(CLIENT_TALK_POWER, talk_power);
    // An account ID that is missing or empty leaves the stored one as it is.
    if (const std::string account = command.getParamValue("client_myzentravox_id"); !account.empty()) {
        m_own.record().setVariableAsString(CLIENT_MYZENTRAVOX_ID, account);
    }
    lock.unlock();

    // Called after the lock is released and with the status already at connected, which the second
    // call is there to follow.
    m_playback.follow_dimming();
    m_playback.follow_connect_status();
    return Error::ok;
}

Error Login_Handshake::accept_login(Connection& link, const ParameterParser& command) {
    Variables& server = m_state.m_pcurServerVariables;
    if (auto error = server.parsString(command, vf_all, incoming_server_transform(m_state.m_serverProtocolVersion))) {
        return error;
    }
    // Computed from the link's key after the parsing, so it replaces whatever the command may have
    // said about the identifier. The host was shown a hash made in the same way.
    server.setVariableAsString(VIRTUALSERVER_UNIQUE_IDENTIFIER, Crypt::getHashValue(link.getPublicKey()));

    const std::uint64_t build = build_number_of(command.getParamValue("virtualserver_version"));
    m_state.m_serverBuildNumber = build;
    // Build 14783 turns the first flag on, and 1338364252 is the lowest that turns on the second.
    // An unreadable version counts as 0 and leaves both off.
    return m_state.m_pPacketHandler.acceptConnection(m_state.m_serverEndpoint, m_state.m_clientID, &link,
                                                     build >= first_build_with_latency_deviation,
                                                     build > last_build_without_compression);
}

} // namespace com::zentravox::client
