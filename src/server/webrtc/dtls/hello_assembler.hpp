#pragma once

#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"
#include "server/webrtc/dtls/dtls_context.hpp"
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

/// Joins the fragments of ClientHellos. A browser's is larger than a datagram, and mbedtls takes it only whole.
///
/// Anybody can forge the address of a datagram, so only the hellos of peers that have shown that they receive at
/// theirs may count on a place in the small table: a peer with a session, or one whose first piece carries a valid
/// cookie. A first piece without one is answered at once with the HelloVerifyRequest that mbedtls would send for the
/// whole hello, and nothing is kept of it. Later pieces that come before their first, whose sender is not yet known,
/// wait only in places that are free, and give theirs up to any hello that has shown its sender.
///
/// Once the table is full of such hellos, the address that has the most entries (`address_key`) loses its oldest:
/// another address, if that has more than the sender, or else the sender itself. So no address can crowd out the
/// others.
class Hello_Assembler {
public:
    static constexpr std::size_t largest_hello = 4096;
    static constexpr std::size_t capacity = 64;
    /// How long the pieces of a hello wait for the rest. A browser whose hello or its answer is lost repeats the whole
    /// hello, waiting longer each time, so that the pieces of different tries must join: for as long as the cookie
    /// that shows the sender is good, once its beginning has come. Other pieces wait only briefly, since anybody can
    /// write a known endpoint on a later piece.
    static constexpr std::chrono::seconds patience{2};
    static constexpr std::chrono::seconds patience_when_shown = Dtls_Cookies::lifetime;

    struct Outcome {
        bool is_fragment = false;      ///< If not, the datagram was none of our business.
        std::optional<Packet> hello{}; ///< One record with the whole message, if the datagram has completed it.
        std::optional<Packet> verify_request{}; ///< The answer to a first piece that has no valid cookie.
    };

    /// The cookies must outlive the assembler.
    explicit Hello_Assembler(Dtls_Cookies& cookies) : m_cookies(cookies) {}

    /// @param is_known  Whether the peer has a session, and so has shown its address already.
    Outcome add(const ZV_Endpoint_Both& peer, Byte_View datagram, Clock::time_point now, bool is_known = false);

private:
    struct Fragment;

    struct Assembly {
        ZV_Endpoint_Both peer;
        std::string address;
        Clock::time_point begun;
        std::uint16_t message_number = 0;
        Bytes body;
        std::bitset<largest_hello> received{};
        bool is_shown = false;            ///< Whether the peer has shown that it receives at its address.
        bool has_shown_beginning = false; ///< Whether the first piece has come, from a peer that has shown itself.
    };

    void add(const ZV_Endpoint_Both& peer, const Fragment& fragment, Clock::time_point now, bool is_known,
             Outcome& outcome);
    /// Whether a newcomer has found a place. Only one that `may_push` takes that of another.
    bool make_room(const std::string& address, bool may_push);

    Dtls_Cookies& m_cookies;
    std::vector<Assembly> m_assemblies; ///< The oldest first; one for each peer at most.
};

/// Whether the datagram is one record that holds a ClientHello of a plausible size.
bool is_client_hello(Byte_View datagram);

/// The cookie of a whole ClientHello record, which may be empty.
Byte_View hello_cookie(Byte_View hello);

} // namespace com::zentravox::server::webrtc
