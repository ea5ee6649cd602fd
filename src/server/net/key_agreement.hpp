#pragma once

#include <atomic>
#include <string>

#include "common/net/connection.hpp"
#include "crypto_backend/cryptlib.hpp"
#include "server/net/certificate_store.hpp"

namespace com::zentravox::server::net {

/// The server's side of the two handshakes that give a connection its keys and prove the client's identity.
///
///                 client          server           client
///     Ed25519:    clientinitiv    initivexpand2    clientek
///     X25519:     clientinitiv    initivxalpha     clientivxalpha
///
/// What lies between the steps is kept in the connection. After an error that connection is of no more use.
/// Any thread may call it.
class Key_Agreement {
public:
    Key_Agreement(const Clock& clock, Log_Channel log,
                  Log_Throttle& certificate_errors = Certificate_Store::shared_certificate_errors())
        : m_clock(clock), m_log(log), m_store(clock, log, certificate_errors) {}

    Certificate_Store& store() { return m_store; }

    /// What the Ed25519 agreement may choose from. It starts empty.
    Cipher_Set allowed_ciphers() const { return m_allowed_ciphers; }
    void allow_ciphers(Cipher_Set ciphers) { m_allowed_ciphers = ciphers; }

    /// Begins the agreement that a `clientinitiv` asks for.
    /// @param[out] answer  The command to send.
    Error begin(Connection& connection, const ParameterParser& command, std::string& answer);

    /// @param next  The number of the first packet after the command.
    Error processClientEK(Connection& connection, const ParameterParser& command, Packet_Number next);
    Error processClientIVXAlpha(Connection& connection, const ParameterParser& command, Packet_Number next);

private:
    struct Request;

    Error processClientInitIVExpand2(Connection& connection, const Request& request, std::string& answer);
    Error processClientInitIVXAlpha(Connection& connection, const Request& request, std::string& answer);

    const Clock& m_clock;
    const Log_Channel m_log;
    const zentravox3::voxnative_crypto::Cryptlib m_cryptlib;
    Certificate_Store m_store;
    std::atomic<Cipher_Set> m_allowed_ciphers = 0;
};

} // namespace com::zentravox::server::net
