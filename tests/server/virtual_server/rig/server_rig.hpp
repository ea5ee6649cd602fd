#pragma once

#include <memory>
#include <string>

#include "common/properties/property_tables.hpp"
#include "server/virtual_server/commands/server_parser.hpp"
#include "server/virtual_server/rig/memory_transport.hpp"
#include "server/virtual_server/rig/test_host.hpp"
#include "server/virtual_server/version_verifier.hpp"
#include "server/virtual_server/virtual_server_base.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {

/// A virtual server with all that it needs, but no socket and no thread: commands run when `work` is called.
class Server_Rig : public server::Server_Lookup {
public:
    static constexpr std::uint64_t server_id = 7;

    Server_Rig();
    virtual ~Server_Rig();

    /// Adds a permanent channel to those that the server will start with. The parameters may say otherwise.
    void plan_channel(ChannelID id, ChannelID parent, const std::string& parameters = {});

    /// Starts a new server, whose properties are these parameters.
    Error start(const std::string& properties = {});

    /// Runs all that is queued.
    void work();

    /// Moves the clock and runs the periodic work.
    void tick(std::chrono::milliseconds elapsed);

    /// Tries a login; see the client's `login_result`. The client can talk and hear unless the parameters say
    /// otherwise.
    Test_Client& join(const std::string& nickname, const std::string& parameters = {}, bool from_web = false);
    Test_Client& join_from_web(const std::string& nickname) { return join(nickname, {}, true); }

    /// Logs in straight into a channel.
    Test_Client& join_in(ChannelID channel, const std::string& nickname) {
        return join(nickname, concat("client_default_channel=\\/", channel));
    }

    /// A client that has not logged in.
    Test_Client& stranger(bool from_web = false);

    /// The parameters by which a client shows its build.
    static std::string signed_version(const std::string& platform, const std::string& version);

    /// Empties what the clients and the host have recorded.
    void forget();

    /// How the first connected client whose view is wrong differs from the server. Empty if there is none.
    std::string disagreement();

    /// Every property of the server, its channels and its clients, as text.
    std::string state();

    std::string server_property(std::size_t index) const;
    std::string channel_property(ChannelID channel, std::size_t index) const;
    std::string client_property(const Test_Client& client, std::size_t index) const;

    /// 0 for a client that is not there.
    ChannelID channel_of(const Test_Client& client) const;
    bool has_channel(ChannelID channel) const;

    TransmissionReceiveBase& transmission_of(const Test_Client& client);
    std::shared_ptr<server::VirtualServerBase> findServer(std::uint64_t) const override { return server; }

    Manual_Clock clock;
    Test_Host host;
    Memory_Network network;
    Memory_Web_Transport web{network};
    server::ClientVersionSignVerifier verifier;
    server::ServerParser parser{*this};
    server::Start_Options options;

private:
    const std::unique_ptr<boost::asio::io_context> m_io;
    TransmissionReceiveBase* m_udp = nullptr;

public:
    std::shared_ptr<server::VirtualServerBase> server;
};

} // namespace com::zentravox::test
