#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/clock.hpp"
#include "server/host/event_interface.hpp"

namespace com::zentravox {

/// An event sink that renders each event as a JSON record: "event", "timestamp", "server" and "data".
///
/// The records gather in a batch, which is flushed 10 ms after its first or with its hundredth. A flush DROPS them:
/// they go to no consumer. Events must come from one thread at a time.
class ServerLibEventJSON final : public ServerLibEventInterface {
public:
    /// The context must outlive the handlers that this object leaves in it.
    explicit ServerLibEventJSON(boost::asio::io_context& io, const Clock& clock = Clock::steady());
    ~ServerLibEventJSON() override;

    /// The records that wait for the next flush.
    std::vector<std::string> batch() const;

    Error onClientConnected(const Variables& server, const Client& client, const Channel& channel) override;
    void onClientDisconnected(const Variables& server, const Client& client, const Channel& channel, ReasonID why,
                              const std::string& message) override;
    void onClientMoved(const Variables& server, const Client& client, const Channel& from, const Channel& to,
                       ReasonID why, const std::string& message) override;

    void onChannelCreated(const Variables& server, const Client* invoker, Channels channels) override;
    void onChannelEdited(const Variables& server, const Client* invoker, const Channel& channel) override;
    void onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) override;

    using ServerLibEventInterface::onVirtualServerCreated;
    void onVirtualServerCreated(const Variables& server, bool deployed) override;
    void onVirtualServerStarted(const Variables& server, Channels channels) override;
    void onVirtualServerStopped(const Variables& server, Channels channels) override;
    void onVirtualServerDestroyed(const Variables& server) override;

    void onClientCreated(const Variables& server, const Client& client) override;
    void onClientDestroyed(const Variables& server, const Client& client) override;
    void onClientUpdateHomebase(const Variables& server, ClientDBID database_id, const std::string& identifier,
                                bool set) override;
    void onChatRequest(const Variables& server, const std::string& type, const Client& requester,
                       const Client& target) override;
    void onChatMessageDeleted(const Variables& server, const Client* invoker, const std::string& room_alias,
                              std::span<const std::string> messages) override;

private:
    /// Shared with the handlers, which may run after this object has gone.
    struct State;

    void record(std::string_view event, nlohmann::json server, nlohmann::json data);
    void record_each(std::string_view event, const Variables& server, const Client* invoker, Channels channels);
    void record_with_channels(std::string_view event, const Variables& server, Channels channels);

    void queue_event(std::string text);
    void flush();

    const Clock& m_clock;
    boost::asio::steady_timer m_timer; ///< Its executor is the strand of all handlers.
    const std::shared_ptr<State> m_state;
};

} // namespace com::zentravox
