#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox::server::webrtc {

/// The places for login sessions on one server, counted by peer address (`address_key`). Any thread may use it.
///
/// While places are free, anybody takes one, so that the browsers behind one router log in together. Once all are
/// taken, an address that holds fewer than another takes the oldest place of the address that holds the most, and the
/// login there gives way: so a stranger who fills the server still keeps nobody else out.
class Login_Quota {
public:
    static constexpr std::size_t most_places = 256;

    /// A refusal is logged once in this time for each address, and once for a server that is full.
    static constexpr std::chrono::seconds log_pause{10};

    /// The addresses whose refusals are remembered for the pause. Beyond them, refusals share one line in a pause.
    static constexpr std::size_t most_refused_addresses = most_places;

    /// Ends the login that holds a place which another address has taken. Called with no lock of the quota held.
    using Give_Way = std::function<void()>;

    /// One place, held until it is destroyed or reset, or until it gives way.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&&) = delete;
        ~Place() { reset(); }

        void reset();
        explicit operator bool() const { return m_quota != nullptr; }
        const std::string& address() const { return m_address; }

        /// Until this is set, the place does not give way.
        void on_give_way(Give_Way give_way);

    private:
        friend Login_Quota;
        Place(Login_Quota& quota, std::string address, std::uint64_t ticket)
            : m_quota(&quota), m_address(std::move(address)), m_ticket(ticket) {}

        Login_Quota* m_quota = nullptr;
        std::string m_address;
        std::uint64_t m_ticket = 0;
    };

    explicit Login_Quota(const Clock& clock, std::size_t places = most_places) : m_clock(clock), m_capacity(places) {}

    /// An empty place if the server has none left that this address may take.
    Place take(const ZV_Endpoint_Both& peer);

    std::size_t size() const;

private:
    struct Holder {
        std::uint64_t ticket;
        Give_Way give_way;
    };
    using Holders = std::unordered_map<std::string, std::deque<Holder>>; ///< The oldest place of an address first.

    void give_back(const std::string& address, std::uint64_t ticket);

    /// Frees the oldest place of the address that holds the most, if it holds more than one who holds so many would
    /// afterwards, and answers what ends its login. Needs the lock.
    Give_Way crowd_out(std::size_t held);

    /// Whether the refusal of an address is to be logged. Needs the lock.
    bool is_news(const std::string& address, Clock::time_point now);

    const Clock& m_clock;
    const std::size_t m_capacity;
    Log_Throttle m_full_warning{log_pause};
    Log_Throttle m_crowd_warning{log_pause};

    mutable std::mutex m_mutex; ///< Guards what follows.
    Holders m_holders;          ///< Only the addresses that hold a place.
    std::size_t m_places = 0;
    std::uint64_t m_last_ticket = 0;
    /// Until when each address that was refused lately is quiet in the log. Its places come and go apart from this.
    std::unordered_map<std::string, Clock::time_point> m_quiet_until;
};

} // namespace com::zentravox::server::webrtc
