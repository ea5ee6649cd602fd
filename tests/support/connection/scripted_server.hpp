#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/encryption/key_manager.hpp"
#include "server/net/key_agreement.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {

/// A server for one client at a time that agrees on keys by itself, and after that says only what a test tells it to.
/// It has no socket: its owner carries the datagrams.
class Scripted_Server {
public:
    explicit Scripted_Server(const Clock& clock);

    void receive(Bytes datagram);
    void send(std::string_view command);

    /// Gives the connection `test_client_id`, as goes with sending "initserver".
    void accept();

    Recording_Transmission sent;
    Recording_Sink received; ///< From "clientinit" on.
    Plain_Server engine;
    KeyManager identity;

private:
    void answer(const IncomingINITPacket& request);
    void finish_key_agreement(const IncomingCommandPacket& packet);

    const Packet_Origin m_client{.peer = endpoint("192.0.2.2", 50000)};
    server::net::Key_Agreement m_agreement;
    std::shared_ptr<Connection> m_connection;
};

} // namespace com::zentravox::test
