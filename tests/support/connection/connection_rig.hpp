#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/connection/client_runtime.hpp"
#include "support/connection/scripted_server.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {

using Lines = std::vector<std::string>;

/// A handler and a `Scripted_Server`, whose datagrams and whose time move only when the test moves them.
/// One may exist at a time.
///
/// Once established, the server looks like this:
///
///     1 Lobby     7 me, 8 Bob
///       3 Nook
///     2 Hall      9 Carol        Speex wideband, encrypted
class Connection_Rig {
public:
    static constexpr std::uint64_t handler_id = 5;
    static constexpr std::string_view welcome =
        R"(initserver acn=me aclid=7 pv=8 client_talk_power=10 virtualserver_id=1 virtualserver_name=Test )"
        R"(virtualserver_version=1.0.0\s[Build:\s1767225600])";
    static constexpr std::string_view view[] = {
        "channellist cid=1 cpid=0 channel_name=Lobby channel_flag_permanent=1 channel_flag_default=1",
        "channellist cid=2 cpid=0 channel_name=Hall channel_order=1 channel_flag_permanent=1 channel_codec=1 "
        "channel_codec_quality=7 channel_codec_is_unencrypted=0|cid=3 cpid=1 channel_name=Nook",
        "notifycliententerview ctid=1 clid=7 client_nickname=me|clid=8 client_nickname=Bob client_input_hardware=1",
        "notifycliententerview ctid=2 clid=9 client_nickname=Carol client_input_hardware=1",
        "channellistfinished",
    };

    explicit Connection_Rig(client::File_Transfers* files = nullptr,
                            client::Integration_Source* integrations = nullptr);

    /// The steps of a login. Each takes those before it, and all but the first leave no events or commands behind.
    void connect(client::Login_Request request = login());
    void log_in(std::string_view initserver = welcome);
    void establish(std::string_view initserver = welcome);
    static client::Login_Request login() { return login_at("127.0.0.1", 9); }

    /// Has the server send a command. Returns the host's events since they were last taken.
    Lines tell(std::string_view command);

    /// Hands the handler a command, whatever the transport would say to it, as if that connection had received it:
    /// by default the one that the handler has now.
    void inject(std::string_view command, std::optional<std::uint64_t> link = {});
    std::uint64_t current_link() const;

    /// What has reached the host, and the server, since it was last taken.
    Lines events();
    Lines commands();
    std::vector<IncomingVoicePacket> voices();

    /// Forgets the events so far, and the datagrams that have not been carried.
    void discard_output();

    /// Carries datagrams until none is left.
    void pump();
    void run_for(std::chrono::milliseconds time, bool connected = true);
    /// As `run_for`, but loses each datagram that the handler's timer sends, resends included, for which `loses` holds.
    void run_for_losing(std::chrono::milliseconds time, const std::function<bool(const Bytes& datagram)>& loses);

    /// Adds a custom device of this name: mono in both directions, at 48 kHz.
    void add_device(std::string_view name);

    Manual_Clock clock;
    Scripted_Server server{clock};

private:
    Record<std::string> m_events;

public:
    Client_Runtime runtime;
    std::unique_ptr<client::ServerConnectionHandler> handler;
};

} // namespace com::zentravox::test
