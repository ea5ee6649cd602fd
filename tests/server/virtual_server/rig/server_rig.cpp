#include "server/virtual_server/rig/server_rig.hpp"

#include <stdexcept>

#include <boost/asio/io_context.hpp>

#include "common/commands/parameter_builder.hpp"
#include "common/encryption/crypt.hpp"
#include "common/time/custom_timing.hpp"

namespace com::zentravox::test {
namespace {

namespace ed25519 = zentravox3::ed25519;

struct Version_Keys {
    Version_Keys() { ed25519::create_keypair(public_key, private_key, {{1, 2, 3}}); }

    ed25519::Public_Key_t public_key;
    ed25519::Private_Key_t private_key;
};

const Version_Keys& version_keys() {
    static const Version_Keys keys;
    return keys;
}

/// Of two parameters with one name, the later holds.
Variables parse(const VariablesPrototype& table, const std::string& parameters) {
    Variables record(table);
    if (record.parsString(parameters, vf_all)) throw std::invalid_argument(parameters);
    return record;
}

} // namespace

Server_Rig::Server_Rig() : verifier(version_keys().public_key), m_io(std::make_unique<boost::asio::io_context>()) {}

Server_Rig::~Server_Rig() {
    host.meddle = nullptr;
    host.reactions.clear();
}

void Server_Rig::plan_channel(ChannelID id, ChannelID parent, const std::string& parameters) {
    options.channels.push_back(
        {parent, id,
         parse(registeredChannelVariables(), concat("channel_name=c", id, " channel_flag_permanent=1 ", parameters))});
}

Error Server_Rig::start(const std::string& properties) {
    server.reset();
    auto transport = std::make_unique<Memory_Transport>(network);
    m_udp = transport.get();
    const auto record =
        parse(registeredVirtualServerVariables(),
              "virtualserver_name=Rig virtualserver_maxclients=32 virtualserver_needed_identity_security_level=0 " +
                  properties);
    const server::Server_Services services{*m_io, host, host, host, verifier, true, clock};
    server.reset(new server::VirtualServerBase(services, server_id, record, 9987, std::move(transport)),
                 server::destroyVirtualServer);
    return server->start(options);
}

void Server_Rig::work() {
    m_io->restart();
    m_io->run();
}

void Server_Rig::tick(std::chrono::milliseconds elapsed) {
    clock.advance(elapsed);
    server->onTimer(steady_milliseconds(clock));
    server->removeExpiredEmptyChannels(steady_milliseconds(clock));
}

std::string Server_Rig::signed_version(const std::string& platform, const std::string& version) {
    const std::string message = platform + version;
    ed25519::Signature_t signature;
    ed25519::sign(signature, bytes_of(message).data(), message.size(), version_keys().public_key,
                  version_keys().private_key);
    return ParameterBuilder()
        .add("client_platform", platform)
        .add("client_version", version)
        .add("client_version_sign", Crypt::encodeBase64(signature))
        .getResult();
}

Test_Client& Server_Rig::stranger(bool from_web) {
    const auto port = static_cast<std::uint16_t>(1000 + network.clients.size());
    return network.clients.emplace_back(*this, *ZV_Endpoint_Both::parse("198.51.100.1", port), from_web);
}

Test_Client& Server_Rig::join(const std::string& nickname, const std::string& parameters, bool from_web) {
    static const std::string version = signed_version("Linux", "1.0.0 [Build: 1767225600]");
    const ParameterParser command(concat("clientinit client_nickname=", nickname,
                                         " client_input_hardware=1 client_output_hardware=1 ", version, " ",
                                         parameters));
    Test_Client& client = stranger(from_web);
    if (from_web) {
        client.login_result = server->processClientInitLocked(client.endpoint, web, command).error;
    } else {
        server->post_client_init(std::make_shared<Memory_Login>(network, client), command);
        work();
    }
    return client;
}

void Server_Rig::forget() {
    for (Test_Client& client : network.clients) {
        client.take();
        client.take_voice();
    }
    host.events.clear();
    host.questions.clear();
}

std::string Server_Rig::disagreement() {
    for (const Test_Client& client : network.clients) {
        if (!client.connected) continue;
        if (auto difference = client.mirror.disagreement(*server); !difference.empty()) return difference;
    }
    return {};
}

std::string Server_Rig::state() {
    const std::lock_guard lock(server->lock());
    std::string text = server->buildString(vf_all, false);
    for (const Channel* channel : server->getSortedChannelObjects()) {
        text += concat("\n", channel->getChannelID(), " in ", channel->getChannelParentID(), " ",
                       channel->buildString(vf_all, false));
        for (const auto& [id, client] : channel->clients())
            text += concat("\n  ", id, " ", client->buildString(vf_all, false));
        for (const auto& [id, client] : channel->subscribers()) text += concat("\n  seen by ", id);
    }
    return text;
}

std::string Server_Rig::server_property(std::size_t index) const {
    const std::lock_guard lock(server->lock());
    return server->getVariableAsString(index);
}

std::string Server_Rig::channel_property(ChannelID id, std::size_t index) const {
    const std::lock_guard lock(server->lock());
    const Channel* channel = server->getChannel(id);
    return channel ? channel->getVariableAsString(index) : "no such channel";
}

std::string Server_Rig::client_property(const Test_Client& client, std::size_t index) const {
    const std::lock_guard lock(server->lock());
    const Client* record = server->getClient(client.id);
    return record ? record->getVariableAsString(index) : "no such client";
}

ChannelID Server_Rig::channel_of(const Test_Client& client) const {
    const std::lock_guard lock(server->lock());
    const Client* record = server->getClient(client.id);
    return record ? record->getClientChannelID() : 0;
}

bool Server_Rig::has_channel(ChannelID channel) const {
    const std::lock_guard lock(server->lock());
    return server->getChannel(channel) != nullptr;
}

TransmissionReceiveBase& Server_Rig::transmission_of(const Test_Client& client) {
    return client.is_web ? web : *m_udp;
}

} // namespace com::zentravox::test
