#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/packet/endpoint.hpp"

namespace com::zentravox::server::webrtc {

class Session;

/// The places where sessions of one server wait for their last messages to be delivered, counted by peer address
/// (`address_key`) and by the wider networks that an IPv6 address belongs to (`address_networks`), as login places
/// are. Any thread may use it.
///
/// While places are free, anybody takes one. Once all are taken, a newcomer takes a place in the widest network where
/// another lingers more than the newcomer's own: among the other networks of that width that share all wider ones
/// with the newcomer, the session that has lingered longest gives way. If no network lingers more than the newcomer's
/// own, it gets none. So strangers who fill the places, from one address or from the /64s of one site, keep nobody
/// else's last words from their resends: the newcomers of a site take each other's places, not those of an office
/// behind one address, and what a network holds shrinks to what others that contend with it hold.
class Lingering_Places {
public:
    explicit Lingering_Places(std::size_t places) : m_capacity(places) {}

    /// What a session that begins to finish is given.
    struct Taken {
        std::uint64_t ticket = 0; ///< Zero if there was no place.
        /// The session whose place it took, which is to close at once: by the caller, with no lock held.
        std::shared_ptr<Session> crowded_out{};
    };

    Taken take(const ZV_Endpoint_Both& peer, std::weak_ptr<Session> session);
    /// Does nothing if the place has gone to another.
    void give_back(std::uint64_t ticket);

    std::size_t size() const;

private:
    static constexpr std::size_t widths = 3; ///< Of the networks of an address, the widest first.
    /// The places held in each network of a width.
    using Network_Counts = std::unordered_map<std::string, std::size_t>;
    using Network = Network_Counts::value_type;

    struct Lingerer {
        std::array<Network*, widths> networks; ///< Stay where they are while it holds a place.
        std::weak_ptr<Session> session;
    };
    /// By ticket: the oldest first.
    using Lingerers = std::map<std::uint64_t, Lingerer>;

    // These need the lock.
    /// The session that gives way to a newcomer of these networks, which hold so many, if there is one.
    Lingerers::iterator crowd_out(const std::array<Network*, widths>& networks,
                                  const std::array<std::size_t, widths>& held);
    void remove(Lingerers::iterator lingerer);

    const std::size_t m_capacity;

    mutable std::mutex m_mutex; ///< Guards what follows.
    Lingerers m_lingerers;
    std::array<Network_Counts, widths> m_networks; ///< Only the networks that hold a place.
    std::uint64_t m_last_ticket = 0;
};

} // namespace com::zentravox::server::webrtc
