/*
 * Replaces the server's network with memory: outgoing packets go directly to Test_Client objects,
 * and logins and connection states are plain fields. Memory_Network is the shared state, through
 * which a test sets results beforehand and reads effects afterwards. The native and the web
 * transport share the packet delivery in Memory_Transmission and differ in which clients they find
 * by ID. A login passes through Memory_Login or, for the web, through session_identity() and then
 * bindClient(); both routes store the client ID that later packets are addressed by.
 */
#pragma once

#include <algorithm>
#include <deque>
#include <memory>

#include "common/net/transmission_receive_base.hpp"
#include "server/net/server_transport.hpp"
#include "server/virtual_server/rig/test_client.hpp"

namespace com::zentravox::test {

/// What a test sets and sees of the transports. It outlives them.
struct Memory_Network {
    // A deque, because tests and logins hold references to its elements, and adding at the end
    // does not move them.
    std::deque<Test_Client> clients;
    // Memory_Transport::start() returns this; an error also leaves is_bound false.
    Error bind_result;
    // An error here makes Memory_Login::acceptConnection() fail after the server has already
    // prepared the client.
    Error accept_result;
    Cipher_Set ciphers = 0;
    bool is_bound = false;

    // Returns the first match or null. The pointer leads into the deque, so changes made through
    // it are seen by the test.
    Test_Client* find(auto matches) {
        const auto client = std::ranges::find_if(clients, matches);
        return client != clients.end() ? &*client : nullptr;
    }
};

/// Hands packets straight to the test clients of one kind.
class Memory_Transmission : public TransmissionReceiveBase {
public:
    Memory_Transmission(Memory_Network& network, bool is_web) : m_network(network), m_is_web(is_web) {}

    void inPacket(IncomingPacket) override {}
    // The ID must belong to a client of this transport's kind, as the result of the lookup is used
    // without a check.
    Client_Addresses get_client_src_dst_ip(std::uint64_t, std::uint16_t id) override { return {with_id(id)->endpoint}; }

    void packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t) override {
        // A packet with client ID 0 is delivered by its address, as a client has no ID before its
        // login is accepted. Packets that match no client are dropped.
        Test_Client* client = packet->getClientID() != 0 ? with_id(packet->getClientID()) : at(packet->getPeerAddr());
        if (client) client->receive(*packet);
    }

    // The client stays in the deque with its ID, so a test can still read what it received before
    // the end.
    void onRemoveConnection_clid(std::uint16_t id) override { with_id(id)->connected = false; }

protected:
    Test_Client* with_id(ClientID id) const {
        // Comparing the kind as well keeps the web transport from reaching a native client, and
        // the other way round.
        return m_network.find([&](const Test_Client& client) { return client.is_web == m_is_web && client.id == id; });
    }

    Test_Client* at(const ZV_Endpoint_Both& endpoint) const {
        return m_network.find([&](const Test_Client& client) { return client.endpoint == endpoint; });
    }

    Memory_Network& m_network;

private:
    const bool m_is_web;
};

class Memory_Web_Transport final : public Memory_Transmission {
public:
    explicit Memory_Web_Transport(Memory_Network& network) : Memory_Transmission(network, true) {}

    std::optional<std::string> session_identity(const ZV_Endpoint_Both& endpoint) override {
        // An address counts as having a session if a test client has it. The identity is the same
        // for all web clients.
        return at(endpoint) ? std::optional("web-identity") : std::nullopt;
    }

    bool bindClient(const ZV_Endpoint_Both& endpoint, ClientID id) override {
        at(endpoint)->id = id;
        // The assignment is also the result, so binding reports success.
        return at(endpoint)->connected = true;
    }

    void sendStreamAliases(ClientID id, std::span<const Stream_Alias> talkers) override {
        // Copied, because a span does not own what it points to.
        with_id(id)->sender_reports.assign(talkers.begin(), talkers.end());
    }
};

class Memory_Transport final : public Memory_Transmission, public server::net::Server_Transport {
public:
    explicit Memory_Transport(Memory_Network& network) : Memory_Transmission(network, false) {}

    TransmissionReceiveBase& transmission() override { return *this; }
    void set_managers(KeyManager&, zentravox3::certificates::Certificate_Data) override {}
    void set_encryption_ciphers(Cipher_Set ciphers) override { m_network.ciphers = ciphers; }

    // The owner is kept even when the start fails with the prepared bind result.
    Error start(server::net::Transport_Owner& owner) override {
        m_owner = &owner;
        m_network.is_bound = !m_network.bind_result;
        return m_network.bind_result;
    }

    void stop() override { m_network.is_bound = false; }
    server::net::Transport_Owner* owner() const override { return m_owner; }

    std::vector<std::string> bind_addresses() const override { return {"192.0.2.1", "192.0.2.2"}; }
    std::vector<std::string> get_binding_ips() const override { return bind_addresses(); }
    // One endpoint is reported although there are two bind addresses.
    std::vector<ZV_Endpoint_Both> get_binding_endpoints() const override {
        return {*ZV_Endpoint_Both::parse("192.0.2.1", 9987)};
    }

    std::size_t accepted_connection_count() const override {
        // Counts connected clients of both kinds, web clients included.
        return static_cast<std::size_t>(std::ranges::count(m_network.clients, true, &Test_Client::connected));
    }

    server::net::Traffic_Totals traffic_totals() const override { return {{1, 2, 3, 4}, {5, 6, 7, 8}}; }

    /// Its one property is the mask that it was asked with.
    Connection_Info connection_info(std::uint16_t id, int mask) const override {
        const Test_Client* client = with_id(id);
        if (!client) return {Error::invalid_client_id};
        // The last field stays true until store_connection_info() has been called for this client.
        return {Error::ok, "mask=" + std::to_string(mask), !client->has_reported};
    }

    Error store_connection_info(std::uint16_t id, const ParameterParser&) override {
        // Web clients are not found here and get invalid_client_id.
        Test_Client* client = with_id(id);
        if (client) client->has_reported = true;
        return client ? Error::ok : Error::invalid_client_id;
    }

    Error store_packet_loss(std::uint16_t, const ParameterParser&) override { return Error::ok; }

private:
    server::net::Transport_Owner* m_owner = nullptr;
};

class Memory_Login final : public server::net::Login_Connection {
public:
    // Shared by all logins made this way, so their clients have the same identity, and a test can
    // work out a key offset for it in advance.
    static constexpr auto public_key = "public key";

    Memory_Login(Memory_Network& network, Test_Client& client) : m_network(network), m_client(client) {}

    const ZV_Endpoint_Both& endpoint() const override { return m_client.endpoint; }
    // Turns false as soon as the client is connected, which lets the server refuse a second login
    // on the connection.
    bool awaits_login() const override { return !m_client.connected; }
    std::string getPublicKey() const override { return public_key; }
    void finish(const server::net::Login_Result& result) override { m_client.login_result = result.error; }

    Error acceptConnection(std::uint16_t id, Capabilities) override {
        // Comes before the assignments, so a failed acceptance leaves the client without an ID and
        // unconnected.
        if (m_network.accept_result) return m_network.accept_result;
        m_client.id = id;
        m_client.connected = true;
        return Error::ok;
    }

private:
    Memory_Network& m_network;
    Test_Client& m_client;
};

} // namespace com::zentravox::test
