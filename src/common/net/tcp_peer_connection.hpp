#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "common/packet/endpoint.hpp"

namespace com::zentravox {

class NetWorking;

/// An accepted TCP connection. It reads all the time, and writes what any thread gives it.
class NetWorking_TCP_Peer_Connection : public std::enable_shared_from_this<NetWorking_TCP_Peer_Connection> {
public:
    NetWorking_TCP_Peer_Connection(NetWorking& networking, void* owner, boost::asio::ip::tcp::socket socket);

    int peer_id() const { return m_peer_id; }

    /// Offers the connection to its owner, and starts reading unless the answer, which it returns, is 0.
    int init();

    void sendPacket(const char* data, int size);

    /// Without `force`, all that is queued is written first.
    void close(bool force);

    bool is_connected() const;

    /// 0.0.0.0:0 once it is closed.
    ZV_Endpoint_Both get_endpoint() const;
    ZV_Endpoint_Both get_local_endpoint() const;

    void set_do_callback_after_close(bool enabled);
    void set_do_remove_after_close(bool enabled);

private:
    using Lock = std::unique_lock<std::mutex>;

    // These need the lock.
    bool is_usable() const { return m_networking && !m_closing; }
    void read_next();
    void write_next();

    void on_read_done(const boost::system::error_code& error, std::size_t size);
    void on_write_done(const boost::system::error_code& error, std::size_t size);

    void* const m_owner;
    const int m_peer_id;
    std::array<char, 4096> m_read_buffer;

    mutable std::mutex m_mutex; ///< Guards all that follows.
    NetWorking* m_networking;   ///< Null from the moment that the close is certain.
    std::optional<boost::asio::ip::tcp::socket> m_socket;
    std::string m_collecting;
    std::string m_writing; ///< Empty unless a write is in progress.
    std::size_t m_written = 0;
    bool m_closing = false;
    bool m_callback_after_close = false;
    bool m_remove_after_close = false;
};

} // namespace com::zentravox
