#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/net/tcp_peer_connection.hpp"

namespace com::zentravox {

/// How a `NetWorking` reports. None of its locks is held during a call.
struct NetWorkingSocketFunctions {
    /// The data is valid during the call. The calls for one peer come one after the other.
    void (*onPeerData)(const char* data, std::size_t size, int peer_id, void* owner);

    /// 0 rejects the peer. The pointer is valid until the peer has closed.
    int (*onPeerAccepted)(int peer_id, void* owner, NetWorking_TCP_Peer_Connection* peer);

    /// Only for a peer on which `set_do_callback_after_close` has asked for it.
    void (*onPeerClosed)(int peer_id, void* owner);
};

/// A general TCP server on two threads of its own. An owner is any object that listens, known by its address.
class NetWorking {
public:
    using Acceptors = std::vector<std::unique_ptr<boost::asio::ip::tcp::acceptor>>;

    explicit NetWorking(const NetWorkingSocketFunctions& functions);
    ~NetWorking() { stop(); }

    /// Listens on all of the addresses or on none; no address at all stands for the wildcards.
    /// @return 0, or -1 after a failure, which is logged.
    int registerListener(void* owner, const std::vector<std::string>& addresses, int port);

    /// The same without accepting. What was opened before a failure stays in `acceptors`.
    static int createListener(boost::asio::io_context& context, const std::vector<std::string>& addresses, int port,
                              Acceptors& acceptors);

    void remove_peer(int peer_id);

    /// Sorted.
    std::vector<ZV_Endpoint_Both> get_local_endpoints() const;
    std::vector<std::string> get_binding_ips() const;
    std::vector<std::string> get_binding_endpoints() const;

    /// Closes everything and joins the threads, so it must not be called from one of them.
    void stop();

    const NetWorkingSocketFunctions& socket_functions() const { return m_functions; }

private:
    /// Needs the lock.
    void accept_next(void* owner, boost::asio::ip::tcp::acceptor& acceptor);
    void on_accept(void* owner, boost::asio::ip::tcp::acceptor& acceptor, const boost::system::error_code& error,
                   boost::asio::ip::tcp::socket socket);

    const NetWorkingSocketFunctions m_functions;
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_context.get_executor()};
    std::vector<std::thread> m_threads;

    mutable std::mutex m_mutex;
    std::map<void*, Acceptors> m_owners;
    std::map<int, std::shared_ptr<NetWorking_TCP_Peer_Connection>> m_peers;
};

} // namespace com::zentravox
