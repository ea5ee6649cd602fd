#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox::server::webrtc {

/// The places for login sessions on one server. Anybody may take one, so an IP address has only a few, whatever its
/// ports, and no stranger can keep everybody else out. Any thread may use it.
class Login_Quota {
public:
    static constexpr std::size_t most_places = 256;

    /// Enough for the browsers behind one router that log in at the same moment: a login takes a fraction of a second.
    static constexpr std::size_t most_places_per_address = 4;

    /// A refusal is logged once in this time for each address, and once for a server that is full.
    static constexpr std::chrono::seconds log_pause{10};

    /// The addresses whose refusals are remembered for the pause. Beyond them, refusals share one line in a pause.
    static constexpr std::size_t most_refused_addresses = most_places;

    /// One place, held until it is destroyed or reset.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&&) = delete;
        ~Place() { reset(); }

        void reset();
        explicit operator bool() const { return m_quota != nullptr; }

    private:
        friend Login_Quota;
        Place(Login_Quota& quota, std::string address) : m_quota(&quota), m_address(std::move(address)) {}

        Login_Quota* m_quota = nullptr;
        std::string m_address;
    };

    explicit Login_Quota(const Clock& clock) : m_clock(clock) {}

    /// An empty place if the address or the server has none left.
    Place take(const ZV_Endpoint_Both& peer);

    std::size_t size() const;

private:
    void give_back(const std::string& address);

    /// Whether the refusal of a full address is to be logged. Needs the lock.
    bool is_news(const std::string& address, Clock::time_point now);

    const Clock& m_clock;
    Log_Throttle m_full_warning{log_pause};
    Log_Throttle m_crowd_warning{log_pause};

    mutable std::mutex m_mutex;                                       ///< Guards what follows.
    std::unordered_map<std::string, std::size_t> m_places_by_address; ///< Only those that hold a place.
    std::size_t m_places = 0;
    /// Until when each address that was refused lately is quiet in the log. Its places come and go apart from this.
    std::unordered_map<std::string, Clock::time_point> m_quiet_until;
};

} // namespace com::zentravox::server::webrtc
