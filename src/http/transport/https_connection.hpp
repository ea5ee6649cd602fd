#pragma once

#include "http/transport/socket_connection.hpp"

namespace com::zentravox::http {

/// The one concrete connection, for plain requests too: it stays plain until it is asked to shake hands.
class BoostHttpConnectionHTTPS final : public BoostHttpConnectionSock {
public:
    using BoostHttpConnectionSock::BoostHttpConnectionSock;

    void async_handshake(IO_Completion completion) override;
    void async_shutdown(ShutdownType type, IO_Completion completion) override;
};

} // namespace com::zentravox::http
