#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "base/clock.hpp"
#include "common/packet/socket_data.hpp"
#include "server/webrtc/dtls/dtls_context.hpp"
#include "server/webrtc/media/srtp_state.hpp"
#include "server/webrtc/sctp/sctp_association.hpp"

namespace com::zentravox::server::webrtc {

class Server;

using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

/// One connection of a browser: a data channel over SCTP over DTLS. Own it through a `shared_ptr`.
///
/// Any thread may call it. What is sent has left, or waits in SCTP's buffer, when the call returns, so that the last
/// words of a server that stops are not overtaken by the closing of its socket. What is received goes through the
/// strand, where the hooks run with no lock held.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Server> server, Strand strand);
    virtual ~Session();

    /// Ties the session to a browser's endpoint, and enters it in the server's table. A failure leaves it untied.
    bool associate(std::unique_ptr<Dtls_Context> context, const Packet_Origin& route);

    /// Takes no lock, since the socket's thread asks it at each connectivity check, while a handshake step may hold the
    /// session's lock through a signature.
    bool is_associated() const { return m_is_associated; }

    /// A session whose browser has checked connectivity from this session's endpoint. Should a new connection there
    /// show the cookie that proves it receives there, this session's browser is gone, and that one takes the endpoint.
    void make_way_for(const std::shared_ptr<Session>& successor);

    /// Until `resume_handshake`, datagrams are dropped as a busy network would drop them: the browser repeats them.
    /// A session that closes meanwhile leaves in silence.
    void hold_back() { m_is_held_back = true; }

    /// On the strand, for a context that had taken its hello before the session existed.
    void resume_handshake();

    void receive(Byte_View datagram);

    /// A browser that lets too much pile up unread is closed.
    void sendText(std::string_view text) { sendString(0, text); }
    void sendString(std::uint16_t stream, std::string_view text) {
        sctpSend(Payload_Protocol::string, stream, bytes_of(text));
    }
    void sendBinary(std::uint16_t stream, Byte_View bytes) { sctpSend(Payload_Protocol::binary, stream, bytes); }

    /// Ends the session at once, and answers whether it was closed already. The caller must hold a reference of its
    /// own.
    bool close();
    bool is_closed() const { return m_is_closed; }

    /// Ends the session once SCTP has delivered what was sent and both sides have shut down; or at once, if too many
    /// others linger so (`Lingering_Places`). Meanwhile it takes no message and sends nothing new. It is swept away
    /// `Server::idle_limit` after it began to finish, however its browser goes on, since the places where sessions
    /// linger are few. Any thread may call it.
    void finish();
    bool is_finishing() const { return m_is_finishing; }

    /// Does nothing once the session is finishing.
    void touch();
    Clock::time_point lastActivity() const { return m_last_activity; }

    /// A connectivity check has come from its browser with the credentials of logins. On the receiving thread.
    virtual void on_login_check() {}

    /// It does not change once the session has been associated.
    const Packet_Origin& route() const { return m_route; }

    /// Runs the work on the strand, unless the session is gone by then. An exception closes the session.
    void post(std::function<void()> work);

protected:
    Server& server() const { return *m_server; }

    /// Null unless the handshake has agreed on a profile for SRTP.
    std::unique_ptr<Strp_State> makeSrtpState() const;

private:
    /// What ends with the session's part in the server, when it begins to finish or closes: called once.
    virtual void on_end() {}

    /// A datagram has come while the session was held back: its browser is there, and waits. On the receiving thread.
    virtual void on_held_back() {}

    /// The browser has moved on: by a step of the handshake, or by a record that only it can make. Called with the
    /// lock held.
    virtual void on_progress() {}

    /// What a datagram has brought about.
    struct Progress {
        bool has_connected = false;
        bool has_failed = false;
        bool has_finished = false; ///< A session that was finishing may close.
        bool is_replaced = false;  ///< A new connection has shown its cookie from the same endpoint.
        std::vector<Sctp_Message> messages{};
    };

    virtual void onConnected() {}
    virtual void onChannelOpen(std::uint16_t /*stream*/, std::string_view /*label*/, std::string_view /*protocol*/) {}
    virtual void onTextMessage(std::string_view text) = 0;

    /// On the thread that received it.
    virtual void receiveMedia(Byte_View /*datagram*/) {}

    /// An exception closes the session.
    void run(const std::function<void()>& work);
    void handleDtls(Byte_View datagram);
    void give_way(Byte_View hello);
    Progress take_datagram(Byte_View datagram);
    void onSctpMessage(const Sctp_Message& message);
    void sctpSend(Payload_Protocol protocol, std::uint16_t stream, Byte_View message);
    void send_timer_output();
    void end();
    void stop_lingering();

    // These need the lock, and an associated session.
    Progress shake_hands(Byte_View datagram);
    Progress sctpInput(Byte_View datagram);
    bool writeDtls();
    void logDtlsError(std::string_view text, int result) const;

    const std::shared_ptr<Server> m_server;
    const Strand m_strand;
    std::atomic<Clock::time_point> m_last_activity;
    std::atomic<bool> m_is_closed = false;
    std::atomic<bool> m_is_finishing = false;
    std::atomic<bool> m_has_ended = false;
    std::atomic<bool> m_lingers = false;  ///< Whether the server counts it among those that linger.
    std::uint64_t m_lingering_ticket = 0; ///< Where it is counted, set before `m_lingers`.
    std::atomic<bool> m_is_held_back = false;
    std::atomic<std::size_t> m_waiting_datagrams = 0;

    mutable std::mutex m_mutex;
    std::atomic<bool> m_is_associated = false; ///< Set with the lock held, once the route is.
    Packet_Origin m_route;
    std::weak_ptr<Session> m_successor;
    bool m_is_replaced = false;           ///< Then it leaves in silence: what it said would go to the new connection.
    std::unique_ptr<Dtls_Context> m_dtls; ///< Both exist from `associate` to `close`.
    std::optional<Sctp_Association> m_sctp;
    bool m_has_started_sctp = false;
};

} // namespace com::zentravox::server::webrtc
