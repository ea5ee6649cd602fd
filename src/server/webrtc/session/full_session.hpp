#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "common/chanclients/ids.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/net/stream_alias.hpp"
#include "common/packet/incoming_command.hpp"
#include "common/packet/outgoing_voice.hpp"
#include "common/time/periodic_timer.hpp"
#include "server/webrtc/media/rtp.hpp"
#include "server/webrtc/media/srtp_state.hpp"
#include "server/webrtc/session/session.hpp"

namespace com::zentravox::server::webrtc {

class Full_Session;

/// Has the others in a browser's channel reported to it, every three seconds.
class RTCP_Periodic_Reporting final : private PeriodicTimedTimer {
public:
    explicit RTCP_Periodic_Reporting(Full_Session& session);
    ~RTCP_Periodic_Reporting() override { removeTimerEvent(); }

private:
    /// It only posts: were it to wait for the server lock, no holder of that lock could end a session.
    void onTimerEvent(std::uint64_t now) override;

    Full_Session& m_session;
};

/// The connection of a browser that has logged in: its commands, and its voice in both directions.
class Full_Session final : public Session {
public:
    /// Enough for a user to correct a password. Without a limit a stranger could guess it at the speed of the network,
    /// or fill the virtual server's queue for those who have no client ID yet, which native logins share.
    static constexpr int most_messages_without_client = 5;

    /// A session that waits for the connectivity check with its ICE credentials; null if the server is shutting down.
    static std::shared_ptr<Full_Session> create(const std::shared_ptr<Server>& server,
                                                const std::string& unique_identifier);

    Full_Session(const std::shared_ptr<Server>& server, std::string unique_identifier, std::string_view random_text);

    /// False, and no change, if the session has a client already or has been closed.
    bool bindClient(ClientID client);

    void sendVoice(const OutgoingVoicePacket& packet);
    void sendStreamAliasReports(std::span<const Stream_Alias> talkers);

    ClientID client_id() const { return m_client_id; }
    Clock::time_point login_time() const { return m_login_time; }
    const std::string& unique_identifier() const { return m_unique_identifier; }
    const std::string& ice_user_fragment() const { return m_ice_user_fragment; }
    const std::string& ice_password() const { return m_ice_password; }

private:
    friend class RTCP_Periodic_Reporting;

    /// Has the virtual server drop the client.
    void on_end() override;
    void onConnected() override;
    void onTextMessage(std::string_view text) override;
    void receiveMedia(Byte_View datagram) override;

    void handleMessage(std::string_view text);
    IncomingCommandPacket make_command(std::string_view text) const;
    void log_in(const ParameterParser& clientinit, std::size_t size);
    void report_connection_lost();
    void startRtcpReporting();
    void request_sender_report();

    void receiveVoice(const Rtp_Voice& voice);
    void sendRtp(const Rtp_Header& header, Byte_View payload);
    void sendMedia(Packet packet);

    const std::string m_unique_identifier;
    const std::string m_ice_user_fragment;
    const std::string m_ice_password;
    const Clock::time_point m_login_time = lastActivity();
    int m_messages_without_client = 0; ///< Belongs to the strand.

    std::unique_ptr<Strp_State> m_srtp; ///< Made once, before the flag is set.
    std::atomic<bool> m_has_srtp = false;

    std::mutex m_membership_mutex; ///< Orders what `close` must undo with `close`.
    std::atomic<ClientID> m_client_id = 0;
    std::optional<RTCP_Periodic_Reporting> m_reporter;
};

} // namespace com::zentravox::server::webrtc
