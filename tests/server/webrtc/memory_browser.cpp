/*
 * Plays a browser against the web server without a network, and the browser's side of the login.
 * The rig files each datagram that the server sends in a queue for the recipient's port, while the
 * browser hands its own datagrams straight to the server. Its TLS client reads from that queue and
 * carries SCTP packets, and media in the queue is set apart and opened with keys derived from the
 * handshake. Nothing moves by itself: `run_until` alternates between letting the server work and
 * letting the browser read and write. `shake_hands` has to come before sending messages or media.
 */
#include "server/webrtc/memory_browser.hpp"

#include <stdexcept>

#include <boost/crc.hpp>

#include "common/commands/parameter_builder.hpp"
#include "crypto_backend/base64.hpp"
#include "crypto_backend/cipher/cipher.hpp"
#include "crypto_backend/sha.hpp"
#include "support/hex.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

namespace crypto = zentravox3::voxnative_crypto;
using crypto::Base64;
using webrtc::p256;
using webrtc::Packet;

// `start_srtp` derives its keys for this one profile, so the two must change together. The last
// entry ends the list.
constexpr mbedtls_ssl_srtp_profile srtp_profiles[]{MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_32, MBEDTLS_TLS_SRTP_UNSET};

/// The cipher with the greatest expansion.
constexpr int cipher_suites[]{MBEDTLS_TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA384, 0};

Packet_Origin new_origin(const std::string& address) {
    // The rig's queues are told apart by port alone, so each browser made from an address gets a
    // port of its own, even where the addresses differ.
    static std::uint16_t last_port = 0;
    return {.peer = *ZV_Endpoint_Both::parse(address, ++last_port)};
}

Bytes concatenated(Byte_View first, Byte_View second) {
    Bytes both = to_bytes(first);
    Byte_Writer(both).bytes(second);
    return both;
}

// Counter mode combines the text with a key stream, so the same call encrypts the browser's
// credentials and decrypts the server's.
std::string counter_mode(const Browser_Login& login, Byte_View iv, Byte_View text) {
    Bytes result(text.size());
    make_cipher(login.cryptlib, {}, crypto::Cipher_Mode::ctr, false, login.key.data(), iv.data())
        ->process(text.data(), text.size(), result.data(), result.size());
    return std::string(text_of(result));
}

// Type 1, version 2, epoch 2, sequence number 6 and length 2 bytes.
constexpr std::size_t record_header_size = 13;
// Type 1, length 3, message number 2, fragment offset 3 and fragment length 3 bytes.
constexpr std::size_t handshake_header_size = 12;
// Where the cookie's length stands in a hello's body if the session id is empty: after the
// version, the random bytes and the session id's own length byte. A session id moves it on by its
// size.
constexpr std::size_t cookie_length_at = 2 + 32 + 1;

bool is_client_hello(Byte_View datagram) {
    // The size is checked first, since the message type is the byte just after the record header.
    return datagram.size() > record_header_size && datagram[0] == 22 && datagram[record_header_size] == 1;
}

/// One record of the message's bytes from `offset` on, in the hello's record and message numbers.
Bytes hello_record(Byte_View hello, std::size_t size, std::uint16_t message_number, std::size_t offset,
                   Byte_View bytes) {
    // Writes 24 bits as the top 8 and then the low 16, which the cast keeps: 0x012345 becomes 01
    // and 2345.
    const auto u24 = [](Byte_Writer& writer, std::size_t value) {
        writer.byte(static_cast<std::uint8_t>(value >> 16)).big_endian(static_cast<std::uint16_t>(value));
    };
    // Keeps the type, version, epoch and sequence number, but not the length, which depends on the
    // fragment.
    Bytes record = to_bytes(hello.first(record_header_size - 2));
    Byte_Writer writer(record);
    writer.big_endian(static_cast<std::uint16_t>(handshake_header_size + bytes.size())).byte(1);
    // The size of the whole message, equal in all its fragments; the fragment's own size follows
    // the offset. The receiver needs both to put the message together.
    u24(writer, size);
    writer.big_endian(message_number);
    u24(writer, offset);
    u24(writer, bytes.size());
    writer.bytes(bytes);
    return record;
}

std::uint16_t message_number_of(Byte_View hello) {
    return Byte_Reader(hello.subspan(record_header_size + 4)).big_endian<std::uint16_t>();
}

} // namespace

// Splits a hello that is itself in one record. `size` must not exceed the body: a body of 150
// bytes split at 100 gives a fragment of 100 bytes at offset 0 and one of 50 at offset 100.
std::pair<Bytes, Bytes> in_pieces(Byte_View hello, std::size_t size) {
    const Byte_View body = hello.subspan(record_header_size + handshake_header_size);
    const std::uint16_t message_number = message_number_of(hello);
    return {hello_record(hello, body.size(), message_number, 0, body.first(size)),
            hello_record(hello, body.size(), message_number, size, body.subspan(size))};
}

// Rebuilds the hello around another cookie of at most 255 bytes, as its length takes one byte, and
// recomputes the lengths that depend on it.
Bytes respelt(Byte_View hello, std::uint8_t record_number, std::uint8_t message_number, Byte_View cookie) {
    const Byte_View body = hello.subspan(record_header_size + handshake_header_size);
    // The byte before `cookie_length_at` is the session id's length: with an empty id the cookie's
    // length is at 35, with one of 32 bytes at 67.
    const std::size_t cookie_at = cookie_length_at + body[cookie_length_at - 1];
    Bytes new_body = to_bytes(body.first(cookie_at));
    Byte_Writer(new_body)
        .byte(static_cast<std::uint8_t>(cookie.size()))
        .bytes(cookie)
        .bytes(body.subspan(cookie_at + 1 + body[cookie_at]));
    Bytes header = to_bytes(hello.first(record_header_size));
    // The last of the sequence number's six bytes; the other five stay as they were.
    header[record_header_size - 3] = record_number;
    return hello_record(header, new_body.size(), message_number, 0, new_body);
}

Web_Rig::Web_Rig(std::size_t login_places, Sctp_Time sctp_time, std::size_t lingering_places)
    : stacks(sctp_time == Sctp_Time::clock ? std::make_shared<webrtc::Protocol_Stacks>(clock)
                                           : std::make_shared<webrtc::Protocol_Stacks>()) {
    plan_channel(1, 0, "channel_flag_default=1 channel_codec_is_unencrypted=0");
    if (start()) throw std::runtime_error("the server has not started");
    // Copies the datagram, as the span is only lent for the call. The callback holds the rig's
    // address, so the rig must stay where it is.
    const auto send = [this](Byte_Span datagram, const Packet_Origin& route) {
        sent[route.peer.get_port()].push_back(to_bytes(datagram));
    };
    const server::net::Filtered_Socket socket{io, *server, parser, *ZV_Endpoint_Both::parse("192.0.2.1", 9987), send};
    web_server = std::make_shared<webrtc::Server>(socket, *server, stacks, clock, login_places, lingering_places);
}

Web_Rig::~Web_Rig() {
    // Cleared before anything stops, so that no reaction is left to run during the shutdown.
    host.reactions.clear();
    server->stop();
    web_server->shutdown();
}

void Web_Rig::settle() {
    do {
        // Handlers run by `poll` may leave new work for the server and the other way round, so
        // both take turns until a poll runs nothing. Without `restart`, a context that once ran
        // out of work would stay stopped and run no more handlers.
        work();
        io.restart();
    } while (io.poll() != 0);
}

void Web_Rig::pass(Clock::duration time) {
    // The clock moves in a single jump, and first, so that the timers and the sweep see the new
    // time. What they cause is then settled.
    clock.advance(time);
    stacks->sctp.run_timers();
    web_server->sweepIdleSessions();
    settle();
}

Memory_Browser::Memory_Browser(Web_Rig& rig, const std::string& address) : Memory_Browser(rig, new_origin(address)) {}

// Takes the origin as given. Two browsers with the same port would read from one queue.
Memory_Browser::Memory_Browser(Web_Rig& rig, const Packet_Origin& origin) : origin(origin), m_rig(rig) {
    mbedtls_ssl_config* const config = m_configuration.get();
    mbedtls_ssl_config_defaults(config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_DATAGRAM,
                                MBEDTLS_SSL_PRESET_DEFAULT);
    // A client demands a verified certificate by default, but no authority is configured here to
    // verify it with.
    mbedtls_ssl_conf_authmode(config, MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_rng(config, webrtc::draw_random, &m_random);
    mbedtls_ssl_conf_dtls_srtp_protection_profiles(config, srtp_profiles);
    mbedtls_ssl_conf_ciphersuites(config, cipher_suites);
    // Only protocols that nobody speaks make the hello long enough to be believed.
    static const char* protocols[]{"a-name-that-lengthens-the-hello-of-a-client-that-offers-one-cipher", nullptr};
    // The library keeps the pointer to this list rather than a copy, which is why the list is
    // static. The lists of profiles and cipher suites outlive the configuration for the same
    // reason.
    mbedtls_ssl_conf_alpn_protocols(config, protocols);
    const auto keep_keys = [](void* self, const unsigned char* secret, const unsigned char*, std::size_t, std::size_t,
                              std::size_t, const unsigned char* client_random, const unsigned char* server_random,
                              mbedtls_tls_prf_types prf) {
        auto& browser = *static_cast<Memory_Browser*>(self);
        browser.m_prf = prf;
        browser.m_master_secret = to_bytes({secret, 48});
        // The client's random bytes come first, in the order in which the key export for SRTP
        // takes them as its seed.
        browser.m_randoms = concatenated({client_random, 32}, {server_random, 32});
        return 0;
    };
    // The library keeps this browser's address here and for reading and writing below, so the
    // browser must not move.
    mbedtls_ssl_conf_export_keys_ext_cb(config, keep_keys, this);
    mbedtls_ssl_setup(m_ssl.get(), config);

    // Nothing is lost here, so no timer need run out.
    mbedtls_ssl_set_timer_cb(
        m_ssl.get(), nullptr, [](void*, std::uint32_t, std::uint32_t) {}, [](void*) { return 0; });
    const auto write = [](void* self, const unsigned char* bytes, std::size_t size) {
        auto& browser = *static_cast<Memory_Browser*>(self);
        const Byte_View datagram{bytes, size};
        // Kept whole, even if it is then sent in pieces, so that a test can alter it and send it
        // again.
        if (is_client_hello(datagram)) browser.hellos.push_back(to_bytes(datagram));
        if (browser.hello_piece == 0 || !is_client_hello(datagram)) {
            browser.send_datagram(datagram);
        } else {
            const auto [first, second] = in_pieces(datagram, browser.hello_piece);
            browser.send_datagram(first);
            browser.send_datagram(second);
        }
        // Reports everything as written whatever the server made of it, as the library would
        // otherwise try to send the rest.
        return static_cast<int>(size);
    };
    const auto read = [](void* self, unsigned char* buffer, std::size_t size) {
        return static_cast<Memory_Browser*>(self)->receive_record({buffer, size});
    };
    mbedtls_ssl_set_bio(m_ssl.get(), this, write, read, nullptr);
}

// Sends a STUN binding request signed with the ICE password, and tells whether the answer was a
// success.
bool Memory_Browser::check(const ParameterParser& credentials) {
    const std::string password = credentials.getParamValue("ice-pwd");
    const std::string user_name = credentials.getParamValue("ice-ufrag") + ":abc";
    // Attributes are padded to a multiple of four, but the stated length is without the padding: a
    // name of 9 bytes takes up 12.
    const std::size_t padded = (user_name.size() + 3) / 4 * 4;
    // A priority and the user name; the integrity's 24 bytes count already.
    Packet request = from_hex("000100002112a442000102030405060708090a0b0024000400000001");
    Byte_Writer writer(request);
    writer.big_endian<std::uint16_t>(0x0006).big_endian(static_cast<std::uint16_t>(user_name.size()));
    writer.bytes(bytes_of(user_name)).bytes(Bytes(padded - user_name.size()));
    // The length leaves out the 20 bytes of header and must count the integrity attribute before
    // the HMAC is taken. With a name of 8 bytes the request has 40 so far, so the field says 44.
    store_big_endian(request.data() + 2, static_cast<std::uint16_t>(request.size() - 20 + 24));

    std::array<std::uint8_t, 20> integrity;
    mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), bytes_of(password).data(), password.size(),
                    request.data(), request.size(), integrity.data());
    writer.bytes(from_hex("00080014")).bytes(integrity);
    // Makes room for the fingerprint's 8 bytes, after the HMAC, which must not count them, and
    // before the checksum, which must. Only the low byte is raised, so the length must stay below
    // 256.
    request[3] += 8;
    boost::crc_32_type crc;
    crc.process_bytes(request.data(), request.size());
    writer.bytes(from_hex("80280004")).big_endian<std::uint32_t>(crc.checksum() ^ 0x5354554e);

    if (!send_datagram(request)) throw std::runtime_error("the check was not recognised");
    auto& queue = m_rig.sent[origin.peer.get_port()];
    // Relies on the server answering within the call, so that the answer is the newest in the
    // queue. A success has type 0x0101, an error 0x0111.
    const bool has_succeeded = queue.back()[1] == 0x01;
    // Left in the queue, the answer would reach the TLS client as if it were a record.
    queue.pop_back();
    return has_succeeded;
}

void Memory_Browser::connect() {
    shake_hands();
    open_channel();
    run_until([this] { return !acknowledged_channels.empty(); });
}

void Memory_Browser::shake_hands() {
    // While there is no SCTP yet, `run_until` leaves the queue alone, and the handshake in this
    // condition reads it.
    run_until([this] { return mbedtls_ssl_handshake(m_ssl.get()) == 0; });
    start_srtp();
    m_sctp.emplace(1200, [] {});
    m_sctp->start();
}

void Memory_Browser::open_channel() {
    // A request to open a reliable channel with an empty label and protocol. One round carries it
    // to the server; it is `connect` that waits for the acknowledgement.
    send(text_of(from_hex("030000000000000000000000")), webrtc::Payload_Protocol::control);
    run_until([] { return true; });
}

// Tells whether the server has anything to say after one step of the handshake. The answer stays
// in the queue for the next step to read.
bool Memory_Browser::is_greeted() {
    step();
    m_rig.settle();
    return !m_rig.sent[origin.peer.get_port()].empty();
}

int Memory_Browser::step() {
    return mbedtls_ssl_handshake(m_ssl.get());
}

void Memory_Browser::send(std::string_view text, webrtc::Payload_Protocol protocol, std::uint16_t stream) {
    // Only hands the text to SCTP. It leaves with the next `exchange`, so a `run_until` or `await`
    // has to follow.
    m_sctp->send(protocol, stream, bytes_of(text));
}

bool Memory_Browser::send_datagram(Byte_View datagram) {
    last_sent = to_bytes(datagram);
    return m_rig.web_server->handlePacket(datagram, origin);
}

void Memory_Browser::send_media(Packet packet) {
    m_srtp->protect(packet);
    send_datagram(packet);
}

void Memory_Browser::run_until(const std::function<bool()>& condition) {
    const auto step = [&] {
        // Repeats until the server has nothing more for this browser, so the condition sees the
        // outcome of the whole conversation. A closed browser no longer reads its queue, and
        // without the check for that the loop would not end.
        do {
            m_rig.settle();
            if (m_sctp) exchange();
            m_rig.settle();
        } while (m_sctp && !is_closed && !m_rig.sent[origin.peer.get_port()].empty());
        return condition();
    };
    if (!eventually(step)) throw std::runtime_error("waited in vain");
}

// Drops the texts before the first match, so texts have to be awaited in the order of their
// arrival: with a, b and c waiting, awaiting b loses a and leaves c.
std::string Memory_Browser::await(std::string_view text) {
    run_until([&] {
        while (!texts.empty() && texts.front().find(text) == std::string::npos) texts.pop_front();
        return !texts.empty();
    });
    std::string found = std::move(texts.front());
    texts.pop_front();
    return found;
}

void Memory_Browser::exchange() {
    std::array<std::uint8_t, 2000> record;
    int size = 0;
    while (!is_closed && (size = mbedtls_ssl_read(m_ssl.get(), record.data(), record.size())) > 0) {
        const Byte_View packet{record.data(), static_cast<std::size_t>(size)};
        // A packet lost here has passed TLS but never reaches SCTP, which has to recover from the
        // gap.
        if (loses && loses(packet)) continue;
        for (const auto& message : m_sctp->input(packet)) {
            if (message.protocol == webrtc::Payload_Protocol::string) texts.emplace_back(text_of(message.data));
            // A message of the single byte 2 acknowledges the opening of the channel on its
            // stream.
            if (message.data == Bytes{2}) acknowledged_channels.push_back(message.stream);
        }
    }
    is_closed = is_closed || size == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY;
    // Taken after the input, so that SCTP's answers to it leave in the same round.
    for (const Packet& packet : m_sctp->take_output()) mbedtls_ssl_write(m_ssl.get(), packet.data(), packet.size());
}

int Memory_Browser::receive_record(Byte_Span buffer) {
    for (auto& queue = m_rig.sent[origin.peer.get_port()]; !queue.empty();) {
        Packet datagram = std::move(queue.front());
        queue.pop_front();
        largest_received = std::max(largest_received, datagram.size());
        // RTP and RTCP begin with version 2 in the top bits, so with 128 or more, while TLS
        // records begin lower. Media is taken out on the way, and the first record found is
        // returned.
        if (datagram.front() < 128)
            return static_cast<int>(std::ranges::copy(datagram, buffer.begin()).out - buffer.begin());
        // Sender reports, of type 200, are kept as they came, still protected. Other media is
        // opened in place, and dropped if that fails.
        if (datagram[1] == 200 || m_srtp->unprotect(datagram)) media.push_back(std::move(datagram));
    }
    // Tells the library to try again later; a 0 would mean the end of the connection.
    return MBEDTLS_ERR_SSL_WANT_READ;
}

void Memory_Browser::start_srtp() {
    webrtc::Srtp_Keys::Exported material;
    mbedtls_ssl_tls_prf(m_prf, m_master_secret.data(), m_master_secret.size(), "EXTRACTOR-dtls_srtp", m_randoms.data(),
                        m_randoms.size(), material.data(), material.size());
    auto keys = webrtc::Srtp_Keys::split(webrtc::Srtp_Profile::SRTP_AES128_CM_HMAC_SHA1_32, material);
    // The SRTP state takes the keys from the server's point of view. Swapped, they let the browser
    // send with the client's key and receive with the server's.
    std::swap(keys.client, keys.server);
    m_srtp.emplace(keys);
}

// Agrees on the login's key with the server: the shared secret of the point in its hello, x in the
// first 32 bytes and y in the last 32, and a fresh key pair whose public half `message` sends
// back.
Browser_Login::Browser_Login(const std::string& serverhello) {
    const ParameterParser hello(serverhello);
    server_iv = Base64::decode(hello.getParamValue("iv"));
    const Bytes point = Base64::decode(hello.getParamValue("pk"));
    const auto server_key = p256::make_public_key(cryptlib, Byte_Reader(point).array<32>(),
                                                  Byte_Reader(Byte_View(point).last(32)).array<32>());
    const auto ephemeral = p256::generate_key_pair(cryptlib);
    ephemeral_point = concatenated(ephemeral.public_key->get_x(), ephemeral.public_key->get_y());
    key = p256::ecdh_shared(ephemeral.private_key, server_key);
}

std::string Browser_Login::message() const {
    const auto [r, s] = p256::decode_signature(
        p256::sign(identity.private_key, crypto::Sha<256>::hash(cryptlib, concatenated(iv, server_iv))));
    std::string credentials =
        ParameterBuilder("credentials")
            .add("id", Base64::encode(concatenated(identity.public_key->get_x(), identity.public_key->get_y())))
            .add("proof", Base64::encode(concatenated(r, s)))
            .getResult();
    // Padded with spaces to a fixed size, which the credentials must not exceed, since `resize`
    // would cut them off.
    credentials.resize(credentials_size, ' ');
    return ParameterBuilder("anything")
        .add("cred", Base64::encode(bytes_of(counter_mode(*this, iv, bytes_of(credentials)))))
        .add("iv", Base64::encode(iv))
        .add("pk", Base64::encode(ephemeral_point))
        .getResult();
}

// Decrypts with the server's vector, where `message` encrypts with the browser's: under one shared
// key, the same vector would repeat the key stream.
ParameterParser Browser_Login::credentials_of(const std::string& serverlogin) const {
    return ParameterParser(
        counter_mode(*this, server_iv, Base64::decode(ParameterParser(serverlogin).getParamValue("cred"))));
}

} // namespace com::zentravox::test
