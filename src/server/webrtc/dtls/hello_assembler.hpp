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
#include "server/webrtc/packet.hpp"

namespace com::zentravox::server::webrtc {

/// Joins the fragments of ClientHellos. A browser's is larger than a datagram, and mbedtls takes it only whole.
///
/// Its senders are not yet known to be who they claim, so the table is small. While it has room, anybody's hello
/// waits there, so that the browsers behind one router can begin together. Once it is full, the address that has the
/// most entries (`address_key`) loses its oldest: another address, if that has more than the sender, or else the
/// sender itself. So no address can crowd out the others.
class Hello_Assembler {
public:
    static constexpr std::size_t largest_hello = 4096;
    static constexpr std::size_t capacity = 64;
    static constexpr std::chrono::seconds patience{2};

    struct Outcome {
        bool is_fragment = false;      ///< If not, the datagram was none of our business.
        std::optional<Packet> hello{}; ///< One record with the whole message, if the datagram has completed it.
    };

    Outcome add(const ZV_Endpoint_Both& peer, Byte_View datagram, Clock::time_point now);

private:
    struct Fragment;

    struct Assembly {
        ZV_Endpoint_Both peer;
        std::string address;
        Clock::time_point begun;
        std::uint16_t message_number = 0;
        Bytes body;
        std::bitset<largest_hello> received{};
    };

    std::optional<Packet> add(const ZV_Endpoint_Both& peer, const Fragment& fragment, Clock::time_point now);
    void make_room(const std::string& address);

    std::vector<Assembly> m_assemblies; ///< The oldest first; one for each peer at most.
};

/// Whether the datagram is one record that holds a ClientHello of a plausible size.
bool is_client_hello(Byte_View datagram);

} // namespace com::zentravox::server::webrtc
