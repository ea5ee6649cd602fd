#pragma once

#include <array>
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
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "common/packet/endpoint.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox::server::webrtc {

/// The places for login sessions on one server, counted by peer address (`address_key`) and by the wider networks
/// that an IPv6 address belongs to (`address_networks`). Any thread may use it.
///
/// While places are free, anybody takes one, so that the browsers behind one router log in together. Once all are
/// taken, a newcomer takes the place of a login that has not logged in yet, in the widest network where another holds
/// at least as many as the newcomer's own, less the `lead` that the newcomer's may come to hold beyond it: among the
/// other networks of that width that share all wider ones with the newcomer, the login that has waited longest for its
/// browser gives way. The newcomer's own address never makes way for it. So strangers who fill the server, from one
/// address, from as many as there are places, or from the /64s of one site, keep nobody out: the newcomers of a site
/// crowded with them take each other's places, not those of an office behind one address. What an address or a
/// network holds beyond others that contend with it stays bounded. Each step of a login puts it last in the order,
/// but none, not even a complete handshake, is a claim to its place: only logging in is, when the place is given
/// back. A newcomer that is refused is left unanswered, and its browser repeats its hello.
///
/// Under a crowd of newcomers a place lasts only as long as the newcomers take to fill the server, which may be less
/// than a far browser on a slow host takes to answer a flight. So a login whose place is taken within `step_time` of
/// its last step (`Place::step`) is only put aside: it ends at the end of that time, unless its browser answers
/// meanwhile, when it takes a place again as a newcomer does. As many logins as there are places may be put aside at
/// once; beyond them, the one that has waited longest for its answer ends. A stranger who never answers is gone a
/// step's time after its turn at the latest, and one who answers costs the server what any login does.
class Login_Quota {
public:
    static constexpr std::size_t most_places = 256;

    /// How long a login waits for its browser's answer to a step, however many newcomers come meanwhile.
    static constexpr std::chrono::seconds step_time{2};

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
        /// The widest network of the address (`address_networks`), by which logins take their turns.
        const std::string& network() const { return m_network; }

        /// Until this is set, the place does not give way.
        void on_give_way(Give_Way give_way);

        /// The login has moved on, and waits for its browser from now on.
        void renew();

        /// The login has sent its part of a step, and waits for its browser's answer from now on: it moves on as by
        /// `renew`, and should it have been put aside, it takes a place again. Answers what ends the login that gives
        /// way to it, or this login itself if it can take none: called with no lock of the quota held.
        [[nodiscard]] Give_Way step();

    private:
        friend Login_Quota;
        Place(Login_Quota& quota, std::string address, std::string network, std::uint64_t ticket)
            : m_quota(&quota), m_address(std::move(address)), m_network(std::move(network)), m_ticket(ticket) {}

        std::atomic<Login_Quota*> m_quota = nullptr;
        std::string m_address;
        std::string m_network;
        std::uint64_t m_ticket = 0;
    };

    explicit Login_Quota(const Clock& clock, std::size_t places = most_places)
        : m_clock(clock), m_capacity(places), m_lead(places / 32) {}

    /// How many places more than each other address that wants one an address may come to take.
    std::size_t lead() const { return m_lead; }

    /// An empty place if the server has none left that this address may take.
    Place take(const ZV_Endpoint_Both& peer);

    std::size_t size() const;

    /// Ends the logins put aside whose browsers have not answered in time. Called with no lock of the quota held.
    void sweep();

private:
    static constexpr std::size_t widths = 3; ///< Of the networks of an address, the widest first.
    using Networks = std::array<std::string, widths>;
    /// The places held in each network of a width.
    using Network_Counts = std::unordered_map<std::string, std::size_t>;
    using Network = Network_Counts::value_type;

    struct Holder {
        Networks keys;
        std::array<Network*, widths> networks{}; ///< Stay where they are while they hold a place; null when aside.
        std::uint64_t since = 0;                 ///< When the login last moved on, as a number that only grows.
        Give_Way give_way;                       ///< Until it is set, the place does not give way.
        Clock::time_point answer_due{};          ///< Until then, a login whose place is taken is put aside.
        bool is_aside = false;
    };
    using Holders = std::unordered_map<std::uint64_t, Holder>;

    // These need the lock.
    /// The networks of the keys that hold a place, and how many each holds.
    std::pair<std::array<Network*, widths>, std::array<std::size_t, widths>> find_networks(const Networks& keys);
    /// Counts the holder in the places and in its networks, last in the order.
    void place(Holder& holder);
    void give_back(std::uint64_t ticket);
    void set_give_way(std::uint64_t ticket, Give_Way give_way);
    /// Puts a place last in the order in which places give way.
    void renew(std::uint64_t ticket);
    Give_Way step(std::uint64_t ticket);
    /// Frees the place that gives way to a newcomer of these networks, which hold so many, if there is one, and
    /// answers what ends a login: its own, or, should it be put aside, that of the login put aside that has waited
    /// longest for its answer, if there are too many.
    Give_Way crowd_out(const std::array<Network*, widths>& networks, const std::array<std::size_t, widths>& held);
    /// Takes the holder out of the places, the order and its networks.
    void unplace(Holders::iterator holder);
    void remove(Holders::iterator holder);
    /// Ends the logins put aside whose answers are overdue, by adding what ends them.
    void end_overdue(Clock::time_point now, std::vector<Give_Way>& ended);
    /// Whether the refusal of an address is to be logged.
    bool is_news(const std::string& address, Clock::time_point now);

    const Clock& m_clock;
    const std::size_t m_capacity;
    const std::size_t m_lead;
    Log_Throttle m_full_warning{log_pause};
    Log_Throttle m_crowd_warning{log_pause};

    mutable std::mutex m_mutex;                       ///< Guards what follows.
    Holders m_holders;                                ///< By ticket, those put aside too.
    std::array<Network_Counts, widths> m_networks;    ///< Only the networks that hold a place.
    std::map<std::uint64_t, std::uint64_t> m_waiting; ///< The tickets that may give way, by `Holder::since`.
    std::set<std::pair<Clock::time_point, std::uint64_t>> m_aside; ///< The tickets put aside, by `Holder::answer_due`.
    std::size_t m_places = 0;
    std::uint64_t m_last_ticket = 0;
    std::uint64_t m_last_move = 0;
    /// Until when each address that was refused lately is quiet in the log. Its places come and go apart from this.
    std::unordered_map<std::string, Clock::time_point> m_quiet_until;
};

} // namespace com::zentravox::server::webrtc
