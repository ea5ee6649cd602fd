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
    struct Address {
        std::size_t places = 0;
        Clock::time_point quiet_until = Clock::time_point::min(); ///< Of the refusal log.
    };

    void give_back(const std::string& address);

    const Clock& m_clock;
    Log_Throttle m_full_warning{log_pause};

    mutable std::mutex m_mutex;                           ///< Guards what follows.
    std::unordered_map<std::string, Address> m_addresses; ///< Only those that hold a place.
    std::size_t m_places = 0;
};

} // namespace com::zentravox::server::webrtc
