#pragma once

#include <atomic>
#include <cstdint>

#include "common/errors/error.hpp"
#include "common/net/sc_body.hpp"
#include "server/virtual_server/hooks/server_lookup.hpp"

namespace com::zentravox::server {

class Command;
struct Command_Entry;
struct Server_Context;

/// Takes what the clients of all virtual servers send. A command is queued on its server's strand, and answered with
/// one `error` reply; voice is routed at once. It must outlive the servers' `stop`.
class ServerParser final : public SCBody {
public:
    explicit ServerParser(const Server_Lookup& servers) : m_servers(servers) {}

    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) override;
    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) override;
    void inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) override;

    /// Makes the commands of a `Command_Group` unknown to all servers, for good. Any thread may call it.
    /// @return `ok_0x0003` if they already are, `invalid_parameter` for no such group.
    Error disableClientCommand(int group);

private:
    struct Request;

    /// The server is null if it does not run.
    void processCommand(Server_Context* server, const Request& request) const;
    Error execute(Server_Context* server, const Command_Entry& entry, const Command& command, bool is_internal) const;

    const Server_Lookup& m_servers;
    std::atomic<unsigned> m_disabled_groups = 0; ///< One bit each.
};

} // namespace com::zentravox::server
