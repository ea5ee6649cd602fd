/*
 * Logs a client in over a socket of its own, after which it can send voice frames, and counts
 * command packets on their way in. The constructor sends the opening command and then blocks on a
 * promise. The answers pass through Counting_Port to the engine, and inPacket then either takes
 * the key exchange further or fulfils the promise. Incoming packets must therefore be handled on a
 * thread other than the constructing one.
 */
#include "light_client.hpp"

#include <stdexcept>

#include "client/connection/key_offer.hpp"
#include "common/net/key_agreement_format.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox::bench {
namespace {

namespace c25519 = voxnative_crypto::c25519;

auto sha256(Byte_View data) {
    static const zentravox3::voxnative_crypto::Cryptlib cryptlib;
    return zentravox3::voxnative_crypto::Sha<256>::hash(cryptlib, data);
}

} // namespace

// The transport, the identity and the tally are held by reference, so they must outlive the
// client.
Light_Client::Light_Client(UDPClient& transport, const ZV_Endpoint_Both& server, Identity& identity,
                           std::string nickname, std::uint64_t channel, Voice_Handler on_voice, Command_Tally& tally)
    : m_transport(transport),
      m_server(server),
      m_identity(identity),
      m_nickname(std::move(nickname)),
      m_channel(channel),
      m_on_voice(std::move(on_voice)),
      m_tally(tally) {
    const auto socket = transport.registerClientPort(m_port_owner).at(0);
    m_port = static_cast<UDPSocketData&>(*socket).local_endpoint().get_port();
    m_engine.createConnection(server, socket);

    const std::string alpha = c25519::random_byte_string(key_agreement::alpha_size);
    // The raw bytes, their SHA-256 and the Base64 text sent to the server must all come from this
    // one random string.
    m_engine.setIV(server, bytes_of(alpha), 0);
    m_engine.setIVFirst(server, text_of(sha256(bytes_of(alpha))));
    ParameterBuilder hello("clientinitiv");
    hello.add("alpha", Crypt::encodeBase64(bytes_of(alpha))).add("omega", identity.keys.getPublicKey()).add("ot", 1);
    m_engine.start_new_connection(hello.getResult(), m_port, {Protocol_Encryption_Cipher::AES_256}, true);

    if (m_logged_in.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // A constructor that throws does not run the destructor, so the port owner has to be
        // removed here, before the object it belongs to is gone.
        m_transport.removeOwnerPorts(&m_port_owner);
        throw std::runtime_error(m_nickname + " could not log in");
    }
}

void Light_Client::Counting_Port::inPacket(IncomingPacket packet) {
    if (packet.isValidPacket() && packet.getType() == Packet_Type::COMMAND) {
        const std::uint16_t id = packet.getPacketID();
        bool repeated = false;
        {
            // Only the bitset needs the lock; the counters of the tally are atomic.
            const std::lock_guard lock(m_mutex);
            repeated = m_seen.test(id);
            m_seen.set(id);
            // Clearing the ID half a circle ahead makes room for the next wrap. ID 40000 clears
            // 40000 + 32768 - 65536 = 7232, so when 7232 comes round again it counts as new, while
            // a resend of 39990 is still recognised.
            m_seen.reset(static_cast<std::uint16_t>(id + m_seen.size() / 2));
        }
        ++m_client.m_tally.copies;
        if (repeated) ++m_client.m_tally.repeats;
        m_client.m_tally.last_arrival = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    // Repeated and invalid packets are passed on too: this method counts, and leaves the judgement
    // to the engine.
    m_client.m_engine.inPacket(std::move(packet));
}

void Light_Client::talk(Byte_View frame) {
    // The 16-bit frame number wraps from 65535 to 0.
    m_engine.addOutPacket(
        OutgoingVoicePacket({.data = frame, .voice_packet_id = m_next_frame++, .codec = CODEC_OPUS_VOICE}, m_id));
}

void Light_Client::inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) {
    const std::string_view text = packet.getCommandData_string_view();
    if (text.starts_with("initivxalpha")) {
        agree_on_keys(ParameterParser(text), packet.number_after());
    } else if (text.starts_with("initserver")) {
        // The ID is stored before the promise is fulfilled, so the thread that leaves the
        // constructor sees it and talk can use it.
        m_id = static_cast<std::uint16_t>(std::stoi(ParameterParser(text).getParamValue("aclid")));
        m_engine.acceptConnection(m_server, m_id, m_engine.connection().get(), true, true);
        m_logged_in.set_value();
    } else if (text.starts_with("dummy_connectionlost")) {
        m_lost = true;
    }
}

void Light_Client::agree_on_keys(const ParameterParser& command, Packet_Number first_encrypted) {
    const std::uint64_t now = std::time(nullptr);
    client::Key_Offer offer;
    // A true result ends the exchange without an answer, and the constructor then throws once its
    // 30 s have passed.
    if (read_key_offer(command, client::Key_Scheme::x25519, now, {}, offer)) return;
    m_engine.set_init_done();
    const auto link = m_engine.connection();
    link->set_command_encryption_ready(first_encrypted);
    link->set_encryption_type(Shared_Secret_Type::x25519_alpha);
    link->set_iv_second(text_of(offer.beta));

    const auto key = c25519::C25519_Private_Key::random();
    // The signature covers the public key together with the time, so the same value of now has to
    // go out as "time" below.
    const Bytes dated = key_agreement::dated_key(key.public_key().bytes(), now);
    send_initial(ParameterBuilder("clientivxalpha")
                     .add("epsilon", key.public_key().serialized())
                     .add("proof", Crypt::encodeBase64(m_identity.keys.sign(dated.data(), dated.size())))
                     .add("time", now));
    // The server needs the public key sent above to reach the same X25519 result, of which the
    // hash is stored here.
    link->setSharedSecretData_x25519_alpha(sha256(key.scalar_multiplication_with(offer.epsilon)), offer.omega);

    send_initial(ParameterBuilder("clientinit")
                     .add("client_nickname", m_nickname)
                     .add("client_version", Crypt::getFullVersionString())
                     .add("client_platform", Crypt::getVersionPlatform())
                     .add("client_version_sign", Crypt::getVersionSignString())
                     .add("client_key_offset", m_identity.key_offset)
                     .add("client_input_hardware", 1)
                     .add("client_output_hardware", 1)
                     .add("client_default_channel", concat('/', m_channel)));
}

void Light_Client::send_initial(const ParameterBuilder& command) {
    OutgoingCommandPacket packet(Role::client, command.getResult(), m_server);
    packet.makeInitialPacket();
    m_engine.addOutPacket(std::move(packet));
}

} // namespace com::zentravox::bench
