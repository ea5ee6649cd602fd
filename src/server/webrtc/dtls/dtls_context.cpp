/*
 * Runs the server's half of DTLS for browsers on mbedtls, from the first cookie to the keys for
 * SRTP. A configuration ties certificate, cookies and random source together, and each connection
 * is set up from it. A datagram is lent to mbedtls through `m_input`, which the receive callback
 * drains, and answers leave through the send callback while the same call runs. During `handshake`
 * a thread-local pointer leads the key hook to its connection, whose stored secrets
 * `export_srtp_keys` later expands. Cookies stand apart, with a lock of their own, since many
 * connections may share them.
 */
#include "server/webrtc/dtls/dtls_context.hpp"

#include <mbedtls/md.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <utility>

#include "base/scope_exit.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr auto setup_failure = "failed to initialize dtls";

// The last entry ends the list for mbedtls, which keeps the pointer and not a copy, so the array
// must live as long as any configuration.
constexpr std::array<mbedtls_ssl_srtp_profile, 3> srtp_profiles{
    MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_80, MBEDTLS_TLS_SRTP_AES128_CM_HMAC_SHA1_32, MBEDTLS_TLS_SRTP_UNSET};

/// The random of a ClientHello at the start of the datagram: a record of epoch 0 that holds its first fragment.
std::optional<Byte_View> hello_random(Byte_View datagram) {
    constexpr std::uint8_t handshake = 22, client_hello = 1;
    constexpr std::size_t epoch_at = 3, message_type_at = 13, fragment_offset_at = 19;
    constexpr std::size_t random_at = 13 + 12 + 2; // after the record and message headers and the version
    constexpr std::size_t random_size = 32;
    // The size is checked first, so that no index below can pass the end: 27 bytes before the
    // random and 32 of it make 59 at least.
    if (datagram.size() < random_at + random_size || datagram[0] != handshake || datagram[epoch_at] != 0 ||
        datagram[epoch_at + 1] != 0 || datagram[message_type_at] != client_hello)
        return std::nullopt;
    const Byte_View fragment_offset = datagram.subspan(fragment_offset_at, 3);
    // Only a fragment at offset 0 has the random at this place; in a later one the same bytes are
    // some other part of the hello.
    if (std::ranges::any_of(fragment_offset, [](std::uint8_t byte) { return byte != 0; })) return std::nullopt;
    return datagram.subspan(random_at, random_size);
}

/// The hook that exports keys belongs to a configuration, and learns in no other way whose handshake it runs in.
thread_local Dtls_Context* shaking_hands = nullptr;

} // namespace

Dtls_Cookies::Dtls_Cookies(Random& random, const Clock& clock) : m_clock(clock) {
    // The key is drawn anew for each object, so a cookie written by one is refused by every other.
    random.get_bytes(m_key.data(), m_key.size());
}

Dtls_Cookies::~Dtls_Cookies() {
    mbedtls_platform_zeroize(m_key.data(), m_key.size());
}

// No exception may cross mbedtls.
int Dtls_Cookies::write_cookie(void* cookies, unsigned char** end, unsigned char* limit, const unsigned char* identity,
                               std::size_t identity_size) {
    try {
        const Bytes cookie = static_cast<const Dtls_Cookies*>(cookies)->write({identity, identity_size});
        // Nothing is written unless the whole cookie fits, 8 bytes of time and 24 of MAC; `*end`
        // moves on only after that, and mbedtls reads the cookie's length from it.
        if (static_cast<std::size_t>(limit - *end) < cookie.size()) return MBEDTLS_ERR_SSL_BUFFER_TOO_SMALL;
        *end = std::ranges::copy(cookie, *end).out;
        return 0;
    } catch (const std::exception&) {
        return MBEDTLS_ERR_SSL_INTERNAL_ERROR;
    }
}

int Dtls_Cookies::check_cookie(void* cookies, const unsigned char* cookie, std::size_t cookie_size,
                               const unsigned char* identity, std::size_t identity_size) {
    try {
        const bool is_valid =
            static_cast<Dtls_Cookies*>(cookies)->is_valid({cookie, cookie_size}, {identity, identity_size});
        // For mbedtls any result but 0 means a cookie not taken, and it then answers with a
        // HelloVerifyRequest. A first hello, whose cookie is empty, goes this way too.
        return is_valid ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

Bytes client_transport_id(const ZV_Endpoint_Both& peer) {
    Bytes identity;
    Byte_Writer(identity).big_endian(peer.get_port()).bytes(peer.address_bytes());
    return identity;
}

Bytes Dtls_Cookies::write(Byte_View identity) const {
    Bytes cookie;
    Byte_Writer writer(cookie);
    writer.big_endian(static_cast<std::uint64_t>(m_clock.now().time_since_epoch().count()));
    // The MAC is computed while the cookie holds nothing but its time, and is appended only then.
    writer.bytes(mac(cookie, identity));
    return cookie;
}

Dtls_Cookies::Mac Dtls_Cookies::mac(Byte_View time, Byte_View identity) const {
    // The time has a fixed size of 8 bytes, so time and identity can be joined without a separator
    // and still be told apart.
    Bytes message = to_bytes(time);
    Byte_Writer(message).bytes(identity);
    std::array<std::uint8_t, 32> digest;
    check_tls(mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), m_key.data(), m_key.size(), message.data(),
                              message.size(), digest.data()),
              "failed to write a cookie");
    Mac mac;
    std::copy_n(digest.begin(), mac.size(), mac.begin());
    return mac;
}

std::optional<Clock::time_point> Dtls_Cookies::written(Byte_View cookie, Byte_View identity) const {
    Byte_Reader reader(cookie);
    const Byte_View time = reader.take(sizeof(std::uint64_t));
    const Byte_View shown = reader.take_rest();
    // Exactly 32 bytes are taken: a shorter cookie fails in the reader or here, and one with bytes
    // added fails here.
    if (!reader.ok() || shown.size() != std::tuple_size_v<Mac>) return std::nullopt;
    const Mac expected = mac(time, identity);
    std::uint8_t difference = 0; // in constant time, which tells a forger nothing of the MAC
    for (std::size_t at = 0; at < expected.size(); ++at) difference |= expected[at] ^ shown[at];
    if (difference != 0) return std::nullopt;
    const auto ticks = static_cast<Clock::duration::rep>(Byte_Reader(time).big_endian<std::uint64_t>());
    return Clock::time_point(Clock::duration(ticks));
}

bool Dtls_Cookies::is_valid(Byte_View cookie, Byte_View identity) {
    if (cookie.empty()) return false;
    const Clock::time_point now = m_clock.now();
    const auto time = written(cookie, identity);
    // A time ahead of the clock does not count as fresh.
    const bool is_fresh = time && *time <= now && now - *time <= lifetime;
    std::string key(text_of(identity));
    key += text_of(cookie);

    const std::lock_guard lock(m_mutex);
    forget(now);
    const auto remembered = m_remembered.find(key);
    // The comparison with now is needed even after `forget`, which stops at the first memory still
    // running. If one until second 32 stands before one until second 30, the latter is still in
    // the map at second 31.
    if (!is_fresh) return remembered != m_remembered.end() && remembered->second > now;
    // Showing a cookie again does not lengthen its memory. Written at second 0 and first shown at
    // 9, it is taken until just before 19, however often it comes.
    if (remembered == m_remembered.end()) keep(std::move(key), now + remembered_for);
    return true;
}

void Dtls_Cookies::remember(Byte_View cookie, const ZV_Endpoint_Both& peer) {
    const Bytes identity = client_transport_id(peer);
    const auto time = written(cookie, identity);
    if (!time) return;
    const Clock::time_point now = m_clock.now();
    // A cookie written at second 0 and remembered at 15 is taken until 25; remembered at 25, it is
    // taken until 30 and not 35, as `longest_use` caps it.
    const Clock::time_point until = std::min(now + remembered_for, *time + longest_use);
    std::string key(text_of(identity));
    key += text_of(cookie);

    const std::lock_guard lock(m_mutex);
    forget(now);
    if (until > now) keep(std::move(key), until);
}

void Dtls_Cookies::forget(Clock::time_point now) {
    while (!m_forgetting.empty() && m_forgetting.front().first <= now) {
        const auto remembered = m_remembered.find(m_forgetting.front().second);
        // The map has the latest end for a key, and this queue entry may have an earlier one. If
        // the memory was lengthened, it stays, and its later queue entry removes it.
        if (remembered != m_remembered.end() && remembered->second <= now) m_remembered.erase(remembered);
        m_forgetting.pop_front();
    }
}

void Dtls_Cookies::keep(std::string key, Clock::time_point until) {
    // The queue bounds the map as well: every key in the map has an entry here with the same end,
    // so removing the front makes room in both.
    if (m_forgetting.size() == most_remembered) {
        const auto& [oldest_until, oldest] = m_forgetting.front();
        const auto remembered = m_remembered.find(oldest);
        if (remembered != m_remembered.end() && remembered->second == oldest_until) m_remembered.erase(remembered);
        m_forgetting.pop_front();
    }
    // A new key starts at the clock's epoch and so takes `until`; one already there is never
    // shortened.
    Clock::time_point& remembered = m_remembered[key];
    remembered = std::max(remembered, until);
    m_forgetting.emplace_back(until, std::move(key));
}

Dtls_Configuration::Dtls_Configuration(Certificate& certificate, Dtls_Cookies& cookies, Random& random) {
    mbedtls_ssl_config* const config = m_configuration.get();
    check_tls(mbedtls_ssl_config_defaults(config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_DATAGRAM,
                                          MBEDTLS_SSL_PRESET_DEFAULT),
              setup_failure);
    check_tls(mbedtls_ssl_conf_dtls_srtp_protection_profiles(config, srtp_profiles.data()), setup_failure);
    check_tls(mbedtls_ssl_conf_own_cert(config, certificate.chain(), certificate.key()), setup_failure);
    mbedtls_ssl_conf_authmode(config, MBEDTLS_SSL_VERIFY_NONE);
    mbedtls_ssl_conf_rng(config, draw_random, &random);
    mbedtls_ssl_conf_dtls_cookies(config, Dtls_Cookies::write_cookie, Dtls_Cookies::check_cookie, &cookies);
    // The hook gets no context, because the configuration serves many connections; `record_keys`
    // finds its own through `shaking_hands`.
    mbedtls_ssl_conf_export_keys_ext_cb(config, Dtls_Context::record_keys, nullptr);
}

Dtls_Context::Dtls_Context(const Dtls_Configuration& configuration, const ZV_Endpoint_Both& peer, Send send)
    : m_peer(peer), m_send(std::move(send)) {
    constexpr auto failure = "failed to initialize dtls session";
    check_tls(mbedtls_ssl_setup(m_ssl.get(), configuration.get()), failure);
    check_tls(identify_peer(), failure);
    // From here on mbedtls holds the addresses of the timer and of this object, which must
    // therefore stay where it was constructed.
    mbedtls_ssl_set_timer_cb(m_ssl.get(), &m_timer, mbedtls_timing_set_delay, mbedtls_timing_get_delay);
    mbedtls_ssl_set_bio(m_ssl.get(), this, sendCallback, receiveCallback, nullptr);
    mbedtls_ssl_set_mtu(m_ssl.get(), largest_datagram);
}

Dtls_Context::~Dtls_Context() {
    mbedtls_platform_zeroize(&m_keys, sizeof m_keys);
}

int Dtls_Context::handshake(Byte_View datagram) {
    note_hello(datagram);
    m_input = datagram;
    shaking_hands = this;
    int result = mbedtls_ssl_handshake(m_ssl.get());
    // A timer that had run out made the library repeat its flight in place of reading.
    if (result == MBEDTLS_ERR_SSL_WANT_READ && !m_input.empty()) result = mbedtls_ssl_handshake(m_ssl.get());
    shaking_hands = nullptr;
    // The datagram is only borrowed from the caller, so no view of it may remain after the call.
    m_input = {};
    return result;
}

int Dtls_Context::verify_hello(Byte_View datagram) {
    note_hello(datagram);
    m_input = datagram;
    int result = 0;
    // Steps one state at a time and stops before the certificate is sent. A hello without a good
    // cookie ends the loop with an error, after which `restart` is due; after 0, `handshake` can
    // go on from here with an empty datagram.
    while (result == 0 && m_ssl->state != MBEDTLS_SSL_SERVER_CERTIFICATE)
        result = mbedtls_ssl_handshake_step(m_ssl.get());
    m_input = {};
    return result;
}

int Dtls_Context::restart() {
    const int result = mbedtls_ssl_session_reset(m_ssl.get());
    // The reset also drops the peer's transport identity, without which mbedtls can neither write
    // nor check a cookie, so it is set again.
    return result != 0 ? result : identify_peer();
}

int Dtls_Context::read(Byte_View datagram, const std::function<void(Byte_View)>& deliver) {
    if (is_repeated_hello(datagram)) return MBEDTLS_ERR_SSL_WANT_READ;
    m_input = datagram;
    const Scope_Exit forget([this] { m_input = {}; });
    std::array<std::uint8_t, largest_datagram> record;
    for (;;) {
        const int size = mbedtls_ssl_read(m_ssl.get(), record.data(), record.size());
        // The only way out of the loop, so the result is always negative;
        // MBEDTLS_ERR_SSL_WANT_READ is the ordinary end, when the datagram is used up.
        if (size < 0) return size;
        // The view points into `record`, which the next round overwrites: whoever wants to keep
        // the bytes must copy them within the call.
        deliver(Byte_View(record).first(static_cast<std::size_t>(size)));
    }
}

int Dtls_Context::write(Byte_View record) {
    // DTLS does not split application data over records, so a record must keep to
    // `maxRecordPayload()`, which is 93 bytes less than the largest datagram.
    return mbedtls_ssl_write(m_ssl.get(), record.data(), record.size());
}

void Dtls_Context::notify_close() {
    mbedtls_ssl_close_notify(m_ssl.get());
}

std::optional<Srtp_Keys> Dtls_Context::export_srtp_keys() const {
    mbedtls_dtls_srtp_info agreed;
    // The profile is settled by the hellos, but the secrets come only later through `record_keys`.
    // Ask for keys once `is_connected()` holds.
    mbedtls_ssl_get_dtls_srtp_negotiation_result(m_ssl.get(), &agreed);
    if (agreed.chosen_dtls_srtp_profile == MBEDTLS_TLS_SRTP_UNSET) return std::nullopt;

    Srtp_Keys::Exported material;
    const Scope_Exit wipe([&] { mbedtls_platform_zeroize(material.data(), material.size()); });
    if (mbedtls_ssl_tls_prf(m_keys.prf, m_keys.master_secret.data(), m_keys.master_secret.size(), "EXTRACTOR-dtls_srtp",
                            m_keys.randoms.data(), m_keys.randoms.size(), material.data(), material.size()) != 0) {
        return std::nullopt;
    }
    return Srtp_Keys::split(static_cast<Srtp_Profile>(agreed.chosen_dtls_srtp_profile), material);
}

int Dtls_Context::sendCallback(void* self, const unsigned char* bytes, std::size_t size) {
    if (size > largest_datagram) return MBEDTLS_ERR_SSL_BUFFER_TOO_SMALL;
    static_cast<Dtls_Context*>(self)->m_send({bytes, size});
    return static_cast<int>(size);
}

int Dtls_Context::receiveCallback(void* self, unsigned char* buffer, std::size_t size) {
    Byte_View& input = static_cast<Dtls_Context*>(self)->m_input;
    // An empty input makes mbedtls return to the caller instead of waiting, which is how each call
    // ends when its datagram is used up.
    if (input.empty()) return MBEDTLS_ERR_SSL_WANT_READ;
    const std::size_t count = std::min(size, input.size());
    std::copy_n(input.begin(), count, buffer);
    input = input.subspan(count);
    return static_cast<int>(count);
}

int Dtls_Context::record_keys(void*, const unsigned char* master_secret, const unsigned char*, std::size_t, std::size_t,
                              std::size_t, const unsigned char* client_random, const unsigned char* server_random,
                              mbedtls_tls_prf_types prf) {
    if (!shaking_hands) return 0;
    Exported_Keys& keys = shaking_hands->m_keys;
    const std::size_t random_size = keys.randoms.size() / 2;
    std::copy_n(master_secret, keys.master_secret.size(), keys.master_secret.begin());
    // The inner copy returns where the client's 32 bytes end, and the server's follow there. The
    // exporter for SRTP needs this order.
    std::copy_n(server_random, random_size, std::copy_n(client_random, random_size, keys.randoms.begin()));
    keys.prf = prf;
    return 0;
}

void Dtls_Context::note_hello(Byte_View datagram) {
    // Once connected, the random stays as it is, for `is_repeated_hello` compares late copies with
    // it. Before that, a newer hello replaces an older one.
    if (const auto random = hello_random(datagram); random && !is_connected())
        std::ranges::copy(*random, m_hello_random.emplace().begin());
}

bool Dtls_Context::is_repeated_hello(Byte_View datagram) const {
    const auto random = hello_random(datagram);
    // A client that really connects anew draws another random, so its hello is not dropped here
    // and reaches mbedtls.
    return random && m_hello_random && std::ranges::equal(*random, *m_hello_random);
}

int Dtls_Context::identify_peer() {
    const Bytes identity = client_transport_id(m_peer);
    // mbedtls copies the identity, so the local bytes may go when this returns.
    return mbedtls_ssl_set_client_transport_id(m_ssl.get(), identity.data(), identity.size());
}

} // namespace com::zentravox::server::webrtc
