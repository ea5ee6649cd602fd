#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <zentravox/types.h>

#include "audio/common/connection_audio.hpp"
#include "audio/common/decode_manager.hpp"
#include "audio/common/playback_base.hpp"
#include "client/connection/connection_services.hpp"
#include "client/connection/host_events.hpp"
#include "client/net/packet_handler.hpp"
#include "common/chanclients/chan_clients.hpp"
#include "common/properties/property_tables.hpp"
#include "log/log.hpp"

namespace com::zentravox::client {

using Handler_Lock = std::unique_lock<std::recursive_mutex>;

/// What the collaborators of one handler share. Unless it says otherwise, the handler lock guards a member, here and
/// in each collaborator.
///
/// The handler lock is the innermost of the audio layer's order. The playback engine takes it under its render lock,
/// and the capture manager under its own, so neither is ever called with it held. The decoders may be.
struct Connection_State {
    static constexpr int unknown_protocol_version = -1;

    Connection_State(std::uint64_t handler_id, const Connection_Services& lent, SCBody& sink,
                     audio::I_Connection_Audio& face);

    [[nodiscard]] Handler_Lock lock() const { return Handler_Lock(m_handlerMutex); }

    /// Changes the status and tells the host.
    void enter(ConnectStatus status, Error reason = Error::ok);
    void report_status(Error reason = Error::ok) const;

    bool is_logged_in() const { return m_connectStatus >= STATUS_CONNECTED; }

    /// These are null until the channel list begins, and for what the mirror does not hold.
    Channel* channel(ChannelID id) const { return m_pChanClients ? m_pChanClients->getChannel(id) : nullptr; }
    Client* client(ClientID id) const { return m_pChanClients ? m_pChanClients->getClient(id) : nullptr; }

    /// Stops the playing of a client's voice, or of everybody's, if there is any.
    void end_transmission(ClientID client_id, bool also_whisper = false) const;
    void end_all_transmissions() const;

    /// The engine, while a playback device is registered. It takes the lock, which must be free again for any call.
    audio::Playback_Base* playback() const;

    std::uint64_t now() const { return steady_milliseconds(services.clock); }

    // These need no lock.
    const std::uint64_t m_serverConnectionHandlerID;
    const Connection_Services services;
    const Log_Channel log;
    const Host_Events events;
    audio::I_Connection_Audio& audio_face;
    PacketHandler m_pPacketHandler;

    /// Keeps the playback registration as it is. Taken before the handler lock.
    mutable std::recursive_mutex m_playbackMutex;
    mutable std::recursive_mutex m_handlerMutex;

    /// May be read without the lock.
    std::atomic<ConnectStatus> m_connectStatus = STATUS_DISCONNECTED;

    /// Counts the connections, so that what comes late from one cannot end the next.
    std::uint64_t m_attempt = 0;
    /// The host has stopped the connection, and its goodbye is queued: it takes no more requests.
    bool m_leaving = false;
    ZV_Endpoint_Both m_serverEndpoint;
    int m_serverProtocolVersion = unknown_protocol_version;
    std::uint64_t m_serverBuildNumber = 0;
    Variables m_pcurServerVariables{registeredVirtualServerVariables()};

    ClientID m_clientID = 0;
    ChannelID m_channelID = 0;
    bool m_channelCodecIsUnencrypted = false;

    /// There exactly while the status is STATUS_CONNECTION_ESTABLISHING or later.
    std::unique_ptr<ChanClients> m_pChanClients;

    /// Set while a playback device is registered. Written under both locks, so either is enough for reading.
    audio::Playback_Base* m_pPlayBack = nullptr;
    DecodeManager* m_pDecodeManager = nullptr;
};

} // namespace com::zentravox::client
