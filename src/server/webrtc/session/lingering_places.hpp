#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace com::zentravox::server::webrtc {

class Session;

/// The places where sessions of one server wait for their last messages to be delivered, counted by peer address
/// (`address_key`). Any thread may use it.
///
/// While places are free, anybody takes one. Once all are taken, a newcomer takes the place of the session that has
/// lingered longest at the address that lingers most, if that address lingers more than the newcomer's own; else it
/// gets none. So one address that fills the places keeps nobody else's last words from their resends, and what it
/// holds shrinks to what others hold.
class Lingering_Places {
public:
    explicit Lingering_Places(std::size_t places) : m_capacity(places) {}

    /// What a session that begins to finish is given.
    struct Taken {
        std::uint64_t ticket = 0; ///< Zero if there was no place.
        /// The session whose place it took, which is to close at once: by the caller, with no lock held.
        std::shared_ptr<Session> crowded_out{};
    };

    Taken take(const std::string& address, std::weak_ptr<Session> session);
    /// Does nothing if the place has gone to another.
    void give_back(const std::string& address, std::uint64_t ticket);

    std::size_t size() const;

private:
    /// An address's sessions, by ticket: the oldest first.
    using Lingerers = std::map<std::uint64_t, std::weak_ptr<Session>>;

    const std::size_t m_capacity;

    mutable std::mutex m_mutex; ///< Guards what follows.
    std::unordered_map<std::string, Lingerers> m_by_address;
    std::size_t m_size = 0;
    std::uint64_t m_last_ticket = 0;
};

} // namespace com::zentravox::server::webrtc
