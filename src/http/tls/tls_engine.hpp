#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace com::zentravox::http {

/// What one call of a TLS library came to.
struct Tls_Step {
    enum class Outcome { finished, wants_to_read, wants_to_write };

    Outcome outcome = Outcome::finished;
    boost::system::error_code error{}; ///< Of a finished call.
    std::size_t count = 0;             ///< The bytes that a finished read or write has moved.
};

/// The client's side of one TLS connection over a non-blocking socket.
///
/// No call waits. One that wants the socket is repeated with the same arguments when the socket is ready.
class Tls_Session {
public:
    virtual ~Tls_Session() = default;

    virtual Tls_Step handshake() = 0;
    /// The peer's close notification is a read of no bytes. A bare close of the socket is an error, because anybody on
    /// the path could cut a reply short with it.
    virtual Tls_Step read(std::span<char> buffer) = 0;
    /// May take only a part of the data.
    virtual Tls_Step write(std::string_view data) = 0;
    virtual Tls_Step send_close_notification() = 0;
};

/// What the sessions of one client share. They speak TLS 1.2 at least and trust the system's certificate store.
class Tls_Context {
public:
    virtual ~Tls_Context() = default;

    /// A session that accepts only a certificate for this host. The socket and this context must outlive it.
    virtual std::unique_ptr<Tls_Session> create_session(boost::asio::ip::tcp::socket& socket, const std::string& host,
                                                        boost::system::error_code& error) const = 0;
};

/// Defined by the TLS engine that the product links.
std::shared_ptr<const Tls_Context> make_tls_context(boost::system::error_code& error);

} // namespace com::zentravox::http
