#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox::server::webrtc {

/// The places for login sessions on one server, counted by peer address (`address_key`). Any thread may use it.
///
/// While places are free, anybody takes one, so that the browsers behind one router log in together. Once all are
/// taken, a newcomer takes the place of the login that has waited longest for its browser among the other
/// addresses that hold the most, as long as they hold at least as many as the newcomer's, less the `lead` that the
/// newcomer's may come to hold beyond them; that login gives way. So strangers who fill the server, from one address
/// or from as many as there are places, keep nobody out, while the browsers of an office log in together, and what an
/// address holds beyond others that contend with it stays bounded. Each step of a login puts it last in the order, but
/// none, not even a complete handshake, is a claim to its place: only logging in is, when the place is given back. A
/// newcomer that is refused is left unanswered, and its browser repeats its hello.
class Login_Quota {
public:
    static constexpr std::size_t most_places = 256;

    /// A refusal is logged once in this time for each address, and once for a server that is full.
    static constexpr std::chrono::seconds log_pause{10};

    /// The addresses whose refusals are remembered for the pause. Beyond them, refusals share one line in a pause.
    static constexpr std::size_t most_refused_addresses = most_places;

    /// Ends the login that holds a place which another has taken. Called with no lock of the quota held.
    using Give_Way = std::function<void()>;

    /// One place, held until it is destroyed or reset, or until it gives way. Its operations may run on any thread,
    /// while another resets it.
    class Place {
    public:
        Place() = default;
        Place(Place&& other) noexcept;
        Place& operator=(Place&&) = delete;
        ~Place() { reset(); }

        void reset();
        explicit operator bool() const { return m_quota.load() != nullptr; }
        const std::string& address() const { return m_address; }

        /// Until this is set, the place does not give way.
        void on_give_way(Give_Way give_way);

        /// The login has moved on, and waits for its browser from now on.
        void renew();

    private:
        friend Login_Quota;
        Place(Login_Quota& quota, std::string address, std::uint64_t ticket)
            : m_quota(&quota), m_address(std::move(address)), m_ticket(ticket) {}

        std::atomic<Login_Quota*> m_quota = nullptr;
        std::string m_address;
        std::uint64_t m_ticket = 0;
    };

    explicit Login_Quota(const Clock& clock, std::size_t places = most_places)
        : m_clock(clock), m_capacity(places), m_lead(places / 32) {}

    /// How many places more than each other address that wants one an address may come to take.
    std::size_t lead() const { return m_lead; }

    /// An empty place if the server has none left that this address may take.
    Place take(const ZV_Endpoint_Both& peer);

    std::size_t size() const;

private:
    struct Holder {
        std::string address;
        std::uint64_t since = 0; ///< When the login last moved on, as a number that only grows.
        Give_Way give_way;       ///< Until it is set, the place does not give way.
    };
    /// What one address holds.
    struct Holding {
        std::size_t places = 0;
        std::map<std::uint64_t, std::uint64_t> waiting; ///< Those that may give way, by `Holder::since`, the longest
                                                        ///< waiting first.
    };
    /// An address that holds a place which may give way. The first gives way first.
    struct Rank {
        std::size_t places;
        std::uint64_t longest_waiting;
        std::string address;

        bool operator<(const Rank& other) const {
            if (places != other.places) return places > other.places;
            return longest_waiting < other.longest_waiting;
        }
    };

    // These need the lock.
    void give_back(std::uint64_t ticket);
    void set_give_way(std::uint64_t ticket, Give_Way give_way);
    /// Puts a place last in the order in which places give way.
    void renew(std::uint64_t ticket);
    /// Frees the place that gives way to an address holding so many, if there is one, and answers what ends its login.
    Give_Way crowd_out(const std::string& address, std::size_t held);
    void remove(std::unordered_map<std::uint64_t, Holder>::iterator holder);
    void unrank(const std::string& address, const Holding& holding);
    void rank(const std::string& address, const Holding& holding);
    /// Whether the refusal of an address is to be logged.
    bool is_news(const std::string& address, Clock::time_point now);

    const Clock& m_clock;
    const std::size_t m_capacity;
    const std::size_t m_lead;
    Log_Throttle m_full_warning{log_pause};
    Log_Throttle m_crowd_warning{log_pause};

    mutable std::mutex m_mutex;                          ///< Guards what follows.
    std::unordered_map<std::uint64_t, Holder> m_holders; ///< By ticket.
    std::unordered_map<std::string, Holding> m_holdings; ///< Only the addresses that hold a place.
    std::set<Rank> m_ranks;                              ///< Only the addresses that hold a place that may give way.
    std::size_t m_places = 0;
    std::uint64_t m_last_ticket = 0;
    std::uint64_t m_last_move = 0;
    /// Until when each address that was refused lately is quiet in the log. Its places come and go apart from this.
    std::unordered_map<std::string, Clock::time_point> m_quiet_until;
};

} // namespace com::zentravox::server::webrtc
