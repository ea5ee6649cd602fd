// The TLS engine of the Apple builds: SecureTransport, with the system's trust store and its rules.

#include <Security/SecureTransport.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <utility>

#include "http/tls/secure_transport/mac_ssl_error.hpp"
#include "http/tls/tls_engine.hpp"

namespace com::zentravox::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

error_code error_of(OSStatus status) {
    return status == noErr ? error_code() : error_code(status, mac_ssl_error_catagory());
}

class Secure_Transport_Session final : public Tls_Session {
public:
    explicit Secure_Transport_Session(tcp::socket& socket) : m_socket(socket) {}

    OSStatus do_init_ssl_context(const std::string& peer_host) {
        m_context.reset(SSLCreateContext(kCFAllocatorDefault, kSSLClientSide, kSSLStreamType));
        if (!m_context) return ENOMEM;
        if (const OSStatus status = SSLSetProtocolVersionMin(m_context.get(), kTLSProtocol12)) return status;
        if (const OSStatus status = SSLSetIOFuncs(m_context.get(), SSLReadFunc, SSLWriteFunc)) return status;
        if (const OSStatus status = SSLSetConnection(m_context.get(), this)) return status;
        return SSLSetPeerDomainName(m_context.get(), peer_host.data(), peer_host.size());
    }

    Tls_Step handshake() override { return step_of(SSLHandshake(m_context.get())); }

    Tls_Step read(std::span<char> buffer) override {
        std::size_t count = 0;
        if (m_end_of_reading == noErr) {
            const OSStatus status = SSLRead(m_context.get(), buffer.data(), buffer.size(), &count);
            if (status == errSSLWouldBlock && count == 0) return step_of(status);
            if (status != errSSLWouldBlock) m_end_of_reading = status;
        }
        // Bytes can come with any status. They go out at once, since the peer may have nothing more to send.
        const bool orderly_end = m_end_of_reading == errSSLClosedGraceful && !m_socket_ended;
        return step_of(count > 0 || orderly_end ? OSStatus{noErr} : m_end_of_reading, count);
    }

    Tls_Step write(std::string_view data) override {
        // What the platform has taken must not be offered again, and is not sent before the call succeeds.
        data.remove_prefix(m_taken);
        std::size_t count = 0;
        const OSStatus status = SSLWrite(m_context.get(), data.data(), data.size(), &count);
        m_taken += count;
        return status == errSSLWouldBlock ? step_of(status) : step_of(status, std::exchange(m_taken, 0));
    }

    Tls_Step send_close_notification() override { return step_of(SSLClose(m_context.get())); }

private:
    Tls_Step step_of(OSStatus status, std::size_t count = 0) {
        const bool read_would_block = std::exchange(m_read_would_block, false);
        if (status != errSSLWouldBlock) return {.error = error_of(status), .count = status == noErr ? count : 0};
        return {.outcome = read_would_block ? Tls_Step::Outcome::wants_to_read : Tls_Step::Outcome::wants_to_write};
    }

    static Secure_Transport_Session& session_of(SSLConnectionRef connection) {
        return *static_cast<Secure_Transport_Session*>(const_cast<void*>(connection));
    }

    static OSStatus SSLReadFunc(SSLConnectionRef connection, void* data, std::size_t* size) {
        Secure_Transport_Session& session = session_of(connection);
        error_code error;
        *size = asio::read(session.m_socket, asio::buffer(data, *size), error);
        session.m_read_would_block = error == asio::error::would_block;
        session.m_socket_ended = error == asio::error::eof;
        return status_of(error);
    }

    static OSStatus SSLWriteFunc(SSLConnectionRef connection, const void* data, std::size_t* size) {
        error_code error;
        *size = asio::write(session_of(connection).m_socket, asio::buffer(data, *size), error);
        return status_of(error);
    }

    static OSStatus status_of(const error_code& error) {
        if (error == asio::error::would_block) return errSSLWouldBlock;
        if (error == asio::error::eof) return errSSLClosedGraceful;
        if (error == asio::error::connection_reset) return errSSLClosedAbort;
        return error.value();
    }

    tcp::socket& m_socket;
    CF_Handle<SSLContextRef> m_context;
    bool m_read_would_block = false;
    bool m_socket_ended = false; ///< The platform has one status for this and for a close notification.
    OSStatus m_end_of_reading = noErr;
    std::size_t m_taken = 0; ///< Of the write in progress.
};

/// The platform keeps all that sessions share.
class ssl_mac_global_context final : public Tls_Context {
public:
    std::unique_ptr<Tls_Session> create_session(tcp::socket& socket, const std::string& host,
                                                error_code& error) const override {
        auto session = std::make_unique<Secure_Transport_Session>(socket);
        error = error_of(session->do_init_ssl_context(host));
        return error ? nullptr : std::move(session);
    }
};

} // namespace

std::shared_ptr<const Tls_Context> make_tls_context(error_code& error) {
    error.clear();
    return std::make_shared<ssl_mac_global_context>();
}

} // namespace com::zentravox::http
