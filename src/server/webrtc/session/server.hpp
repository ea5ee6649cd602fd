#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "base/clock.hpp"
#include "common/net/sc_body.hpp"
#include "common/time/periodic_timer.hpp"
#include "server/net/datagram_filter.hpp"
#include "server/webrtc/dtls/hello_assembler.hpp"
#include "server/webrtc/media/srtp_state.hpp"
#include "server/webrtc/sctp/sctp_association.hpp"
#include "server/webrtc/session/call_gate.hpp"
#include "server/webrtc/session/credentials.hpp"
#include "server/webrtc/session/lingering_places.hpp"
#include "server/webrtc/session/login_quota.hpp"
#include "server/webrtc/session/login_turns.hpp"
#include "server/webrtc/session/session.hpp"
#include "server/webrtc/session/session_table.hpp"
#include "server/webrtc/session/transmission_receive.hpp"

namespace com::zentravox::server {
class VirtualServerBase;
}

namespace com::zentravox::server::webrtc {

class Full_Session;

/// The libraries whose state all servers of a process share.
struct Protocol_Stacks {
    explicit Protocol_Stacks(const Clock& clock = Clock::steady()) : sctp(clock) {}

    Srtp_Library srtp;
    Sctp_Stack sctp;
};

/// Serves browsers on one UDP socket of a virtual server.
///
/// A browser connects twice. Anybody may open a `Login_Session`, on which both sides prove their identities. It yields
/// the ICE credentials of a `Full_Session`, which the second connection reaches.
///
/// Locks, outermost first: the virtual server's, a session's, and then either the SCTP stack's or a table's.
class Server final : public net::Datagram_Filter, public std::enable_shared_from_this<Server> {
public:
    /// How long a session lives without a connectivity check.
    static constexpr std::chrono::seconds idle_limit{10};

    /// How long a browser that has logged in may take to become a client.
    static constexpr std::chrono::seconds clientinit_limit{60};

    /// The sessions that may wait at once for their last messages to be delivered (`Session::finish`), unless the
    /// server is made with another number. They share the places by address and network (`Lingering_Places`).
    static constexpr std::size_t most_lingering_sessions = 256;

    /// Reads and writes the owner's properties, so the caller holds its lock. Throws std::runtime_error.
    /// @param login_places  How many logins may be under way at once.
    /// @param lingering_places  How many sessions may wait at once for their last messages to be delivered.
    Server(net::Filtered_Socket socket, VirtualServerBase& owner, std::shared_ptr<Protocol_Stacks> stacks,
           const Clock& clock = Clock::steady(), std::size_t login_places = Login_Quota::most_places,
           std::size_t lingering_places = most_lingering_sessions);

    bool handlePacket(Byte_View datagram, const Packet_Origin& origin) override;
    /// Before the socket closes, so that every browser gets its close.
    void shutdown() override;
    std::size_t connections_ending() const override { return m_lingering.size(); }
    void sweepIdleSessions();

    void send(const Packet_Origin& route, Packet datagram) const { m_socket.send(datagram, route); }

    /// @name The sessions
    /// Adding fails if the key is taken, and after `shutdown`.
    /// @{
    std::shared_ptr<Session> findSessionByEndpoint(const ZV_Endpoint_Both& peer) const {
        return m_by_endpoint.find(peer);
    }
    bool addSessionByEndpoint(const ZV_Endpoint_Both& peer, const std::shared_ptr<Session>& session) {
        return m_by_endpoint.add(peer, session);
    }
    void removeSessionByEndpoint(const ZV_Endpoint_Both& peer, const Session& session) {
        m_by_endpoint.remove(peer, session);
    }

    std::shared_ptr<Full_Session> findSessionByUfrag(const std::string& ufrag) const { return m_by_ufrag.find(ufrag); }
    bool addSessionByUfrag(const std::string& ufrag, const std::shared_ptr<Full_Session>& session) {
        return m_by_ufrag.add(ufrag, session);
    }
    void removeSessionByUfrag(const std::string& ufrag, const Full_Session& session) {
        m_by_ufrag.remove(ufrag, session);
    }

    std::shared_ptr<Full_Session> findFullSession(const ZV_Endpoint_Both& peer) const;
    std::shared_ptr<Full_Session> findFullSessionByClient(ClientID client) const {
        return m_transmission.findSessionByClient(client);
    }

    /// A new connection has taken the endpoint of a session that has closed for it. The session whose browser checked
    /// connectivity from there while the other held it, if any, takes the hello; otherwise the hello begins a login.
    void reconnect(const std::shared_ptr<Session>& successor, Byte_View hello, const Packet_Origin& origin);
    /// @}

    /// @name The way to the virtual server
    /// Sessions may outlive it, so after `shutdown` these do nothing.
    /// @{
    void deliver(IncomingCommandPacket packet);
    void deliver(IncomingVoicePacket packet);
    void with_owner(const std::function<void(VirtualServerBase&)>& call);
    /// @}

    /// The socket threads carry everybody's voice, and commands may make one wait for the server lock, so logged-in
    /// sessions share one strand and take one thread at most.
    const Strand& command_strand() const { return m_command_strand; }

    /// Handshakes sign with the login key, which keeps a thread busy. Logins share a few strands, their lanes: as many
    /// as a quarter of the processors, between one and three, so that a crowd of logins leaves threads for voice.
    static std::size_t login_lane_count();

    /// @name The sessions that finish
    /// @{
    /// Answers the ticket of the place where a session of this peer may linger, or zero if there is none. The session
    /// is counted until it has closed. One that has lingered in a network that lingers more closes for it.
    std::uint64_t begin_lingering(const std::weak_ptr<Session>& session, const ZV_Endpoint_Both& peer);
    void end_lingering(std::uint64_t ticket) { m_lingering.give_back(ticket); }
    /// @}

    /// The peers whose logins gave way before their turns came. A browser repeats its hello until it is answered, so a
    /// peer that comes back is there and waits: its next login is hurried (`Login_Turns::hurry`).
    Recent_Peers& passed_over() { return m_passed_over; }
    /// The peers whose logins ended after their turns, before their handshakes were over. One that goes on with the
    /// handshake, rather than repeat its hello, is told that its login has ended.
    Recent_Peers& cut_short() { return m_cut_short; }

    bool is_shut_down() const { return m_is_shut_down; }
    std::uint64_t server_id() const { return m_server_id; }
    const ZV_Endpoint_Both& local_endpoint() const { return m_socket.local; }
    const Clock& clock() const { return m_clock; }
    Credentials& credentials() { return m_credentials; }
    Transmission_Receive& transmission() { return m_transmission; }

private:
    /// Logins that share a strand, and take turns at it.
    struct Login_Lane {
        explicit Login_Lane(const Strand& strand) : strand(strand) {}
        const Strand strand;
        Login_Turns turns;
    };

    bool handleStun(Byte_View datagram, const Packet_Origin& origin);
    bool route(Byte_View datagram, const Packet_Origin& origin, const std::shared_ptr<Session>& session);
    bool acceptClientHello(Byte_View datagram, const Packet_Origin& origin);
    /// Whether the datagram is of a login that ended before its handshake was over, which is told so.
    bool tell_cut_short(Byte_View datagram, const Packet_Origin& origin);
    /// The lane where the fewest wait.
    Login_Lane& quietest_lane();
    void take_login_turns(Login_Lane& lane);
    std::unique_ptr<Dtls_Context> make_context(const Dtls_Configuration& configuration, const Packet_Origin& origin);

    const std::shared_ptr<Protocol_Stacks> m_stacks;
    const net::Filtered_Socket m_socket;
    const Clock& m_clock;
    const std::uint64_t m_server_id;
    const Strand m_command_strand;
    Credentials m_credentials;

    Call_Gate m_gate; ///< Guards the owner and the socket's sink.
    VirtualServerBase& m_owner;

    std::atomic<bool> m_is_shut_down = false;
    Lingering_Places m_lingering;
    /// Needs no lock: only the socket's thread uses it, and datagrams come to it one at a time.
    Hello_Assembler m_hellos{m_credentials.cookies};
    Login_Quota m_logins;
    std::deque<Login_Lane> m_login_lanes;
    Recent_Peers m_passed_over;
    Recent_Peers m_cut_short;
    Session_Table<ZV_Endpoint_Both, Session> m_by_endpoint;
    Session_Table<std::string, Full_Session> m_by_ufrag;
    Transmission_Receive m_transmission{*this};
    Function_Timer m_idle_timer;
};

} // namespace com::zentravox::server::webrtc
