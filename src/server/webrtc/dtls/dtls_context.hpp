#pragma once

#include <mbedtls/ssl.h>
#include <mbedtls/timing.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/clock.hpp"

#include "common/packet/endpoint.hpp"
#include "server/webrtc/dtls/certificate.hpp"
#include "server/webrtc/media/srtp_keys.hpp"
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

/// What a cookie binds a peer by: its port and address, as mbedtls is told them.
Bytes client_transport_id(const ZV_Endpoint_Both& peer);

/// The key behind HelloVerify cookies, with which a peer shows that it receives at the address it claims. Any thread
/// may use it.
///
/// A cookie holds the time when it was written and a MAC of that time and of the peer's transport identity, so it
/// lives exactly as long as the clock says. A browser does not answer a second HelloVerifyRequest, so its cookie must
/// stay good while it repeats its hello. A cookie lives as long as a login waits for its browser's next step: on a
/// lossy link the hello with the cookie may be lost, and repeated, for seconds. A peer that has shown one in time may
/// show it again for as long: a browser whose hello found no place repeats that hello with its old cookie. So may a
/// browser whose login gave way before its turn, for as long again after that (`remember`). Such a hello is then
/// answered when there is a place for it, and otherwise left unanswered. No cookie is taken after `longest_use`.
class Dtls_Cookies {
public:
    static constexpr std::chrono::seconds lifetime{10};
    static constexpr std::chrono::seconds remembered_for{10};
    /// A login waits at most as long for its turn as for any other step, and then its cookie is remembered anew.
    static constexpr std::chrono::seconds longest_use = lifetime + 2 * remembered_for;
    /// Beyond these, the oldest are forgotten first.
    static constexpr std::size_t most_remembered = 4096;

    explicit Dtls_Cookies(Random& random, const Clock& clock = Clock::steady());
    ~Dtls_Cookies();
    Dtls_Cookies(const Dtls_Cookies&) = delete;
    Dtls_Cookies& operator=(const Dtls_Cookies&) = delete;

    /// For `mbedtls_ssl_conf_dtls_cookies`, with this object as their context.
    static int write_cookie(void* cookies, unsigned char** end, unsigned char* limit, const unsigned char* identity,
                            std::size_t identity_size);
    static int check_cookie(void* cookies, const unsigned char* cookie, std::size_t cookie_size,
                            const unsigned char* identity, std::size_t identity_size);

    /// The cookie that mbedtls would send to the peer now. Throws std::runtime_error.
    Bytes write(const ZV_Endpoint_Both& peer) const { return write(client_transport_id(peer)); }

    /// Whether mbedtls would take the cookie from the peer now, or took it from the same peer lately.
    bool is_valid(Byte_View cookie, const ZV_Endpoint_Both& peer) {
        return is_valid(cookie, client_transport_id(peer));
    }

    /// Takes a cookie that the peer has shown again, for `remembered_for` from now and within its `longest_use`: the
    /// login that it began has ended before its turn, and its browser will repeat the hello.
    void remember(Byte_View cookie, const ZV_Endpoint_Both& peer);

private:
    using Mac = std::array<std::uint8_t, 24>;

    Bytes write(Byte_View identity) const;
    Mac mac(Byte_View time, Byte_View identity) const;
    /// Whether the cookie is ours, written for this identity; and if so, when.
    std::optional<Clock::time_point> written(Byte_View cookie, Byte_View identity) const;
    bool is_valid(Byte_View cookie, Byte_View identity);

    // These need the lock.
    void forget(Clock::time_point now);
    void keep(std::string key, Clock::time_point until);

    const Clock& m_clock;
    std::array<std::uint8_t, 32> m_key;

    std::mutex m_mutex; ///< Guards what follows.
    /// Until when each identity and cookie that were taken are taken again, by the two together.
    std::unordered_map<std::string, Clock::time_point> m_remembered;
    /// The same, in the order of their memories' beginnings; one may be lengthened, and is then here twice.
    std::deque<std::pair<Clock::time_point, std::string>> m_forgetting;
};

/// What the connections that show one certificate share. Its arguments must outlive it.
class Dtls_Configuration {
public:
    Dtls_Configuration(Certificate& certificate, Dtls_Cookies& cookies, Random& random);

    const mbedtls_ssl_config* get() const { return m_configuration.get(); }

private:
    Mbedtls_Object<mbedtls_ssl_config, mbedtls_ssl_config_init, mbedtls_ssl_config_free> m_configuration;
};

/// The server's end of one DTLS connection, for one thread at a time. Results are those of mbedtls.
///
/// Nothing but a datagram drives it: a lost flight is repeated when the peer repeats its own.
class Dtls_Context {
public:
    using Send = std::function<void(Byte_View datagram)>;

    /// What fits a datagram whichever cipher is agreed on: the costliest is CBC with its IV, SHA-384 and padding.
    static constexpr std::size_t maxRecordPayload() { return largest_datagram - (13 + 16 + 48 + 16); }

    /// Throws std::runtime_error.
    Dtls_Context(const Dtls_Configuration& configuration, const ZV_Endpoint_Both& peer, Send send);
    ~Dtls_Context();

    bool is_connected() const { return m_ssl.get()->state == MBEDTLS_SSL_HANDSHAKE_OVER; }
    /// Where the handshake has got to: it changes only as the handshake moves on.
    int step() const { return m_ssl.get()->state; }

    /// Goes on with the handshake as far as the datagram, which may be empty, allows.
    int handshake(Byte_View datagram);

    /// The cheap beginning of `handshake`: 0 if the hello is sound and has its cookie, and no key has been used yet.
    int verify_hello(Byte_View datagram);

    /// Makes ready for the next hello after a HelloVerifyRequest.
    int restart();

    /// Delivers the application records of a datagram, and answers what has ended the reading. A copy of the hello
    /// that began the handshake, which a network may deliver late, is dropped: mbedtls would take it, cookie and all,
    /// for a client that connects anew from the same port, and end this connection.
    int read(Byte_View datagram, const std::function<void(Byte_View record)>& deliver);
    int write(Byte_View record);
    void notify_close();

    /// Nothing unless the handshake has agreed on a profile for SRTP.
    std::optional<Srtp_Keys> export_srtp_keys() const;

private:
    friend class Dtls_Configuration;

    struct Exported_Keys {
        std::array<std::uint8_t, 48> master_secret;
        std::array<std::uint8_t, 64> randoms; ///< The client's, then the server's.
        mbedtls_tls_prf_types prf;
    };

    static int sendCallback(void* self, const unsigned char* bytes, std::size_t size);
    static int receiveCallback(void* self, unsigned char* buffer, std::size_t size);
    static int record_keys(void*, const unsigned char* master_secret, const unsigned char*, std::size_t, std::size_t,
                           std::size_t, const unsigned char* client_random, const unsigned char* server_random,
                           mbedtls_tls_prf_types prf);

    int identify_peer();
    /// Keeps the random of a hello that the handshake takes.
    void note_hello(Byte_View datagram);
    /// Whether the datagram brings again the hello that began the handshake.
    bool is_repeated_hello(Byte_View datagram) const;

    const ZV_Endpoint_Both m_peer;
    const Send m_send;
    Byte_View m_input;
    Exported_Keys m_keys{};
    std::optional<std::array<std::uint8_t, 32>> m_hello_random;
    mbedtls_timing_delay_context m_timer{};
    Mbedtls_Object<mbedtls_ssl_context, mbedtls_ssl_init, mbedtls_ssl_free> m_ssl;
};

} // namespace com::zentravox::server::webrtc
