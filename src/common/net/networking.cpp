#include "common/net/networking.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include <boost/asio/ip/v6_only.hpp>

#include "common/net/local_addresses.hpp"
#include "log/log.hpp"

namespace com::zentravox {

using boost::asio::ip::tcp;

namespace {

constexpr std::size_t thread_count = 2;
constexpr int backlog = 128;
constexpr int failed = -1;

constexpr Log_Channel logger{};

/// Takes an open acceptor to listening, or logs why not.
bool start_listening(tcp::acceptor& acceptor, const std::string& address, const tcp::endpoint& local) {
    boost::system::error_code error;
    const auto fail = [&](const auto&... what) {
        logger.error(what..., " ", error.message());
        return false;
    };
    if (acceptor.set_option(tcp::acceptor::reuse_address(true), error)) {
        return fail("could not set listening tcp socket to reuse address");
    }
    if (local.address().is_v6() && acceptor.set_option(boost::asio::ip::v6_only(true), error)) {
        return fail("could not set v6_only option on ", address);
    }
    if (acceptor.bind(local, error))
        return fail("could not bind listening tcp socket on ", address, " : ", local.port());
    if (acceptor.listen(backlog, error))
        return fail("could not listen for tcp socket on ", address, " : ", local.port());
    return true;
}

} // namespace

NetWorking::NetWorking(const NetWorkingSocketFunctions& functions) : m_functions(functions) {
    while (m_threads.size() < thread_count) m_threads.emplace_back([this] { m_context.run(); });
}

int NetWorking::createListener(boost::asio::io_context& context, const std::vector<std::string>& addresses, int port,
                               Acceptors& acceptors) {
    if (port < 1 || port > std::numeric_limits<std::uint16_t>::max()) {
        logger.error("Invalid tcp port ", port);
        return failed;
    }
    for (const std::string& address : addresses.empty() ? default_bind_addresses() : addresses) {
        boost::system::error_code error;
        const tcp::endpoint local(boost::asio::ip::make_address(address, error), static_cast<std::uint16_t>(port));
        if (error) {
            logger.error("invalid address '", address, "' errorcode ", error.value(), ":", error.message());
            return failed;
        }
        auto acceptor = std::make_unique<tcp::acceptor>(context);
        if (acceptor->open(local.protocol(), error)) {
            if (addresses.empty() && error == boost::asio::error::no_protocol_option) continue;
            logger.error("could not open listening tcp socket ", error.message());
            return failed;
        }
        if (!start_listening(*acceptor, address, local)) return failed;
        acceptors.push_back(std::move(acceptor));
    }
    if (!acceptors.empty()) return 0;
    logger.error("could not bind to default address on ipv4 or ipv6");
    return failed;
}

int NetWorking::registerListener(void* owner, const std::vector<std::string>& addresses, int port) {
    Acceptors acceptors;
    if (createListener(m_context, addresses, port, acceptors) == failed) return failed;

    const std::lock_guard lock(m_mutex);
    const auto [entry, is_new] = m_owners.try_emplace(owner, std::move(acceptors));
    if (!is_new) {
        logger.error("this ownerClass was already registered");
        return failed;
    }
    for (const auto& acceptor : entry->second) accept_next(owner, *acceptor);
    return 0;
}

void NetWorking::accept_next(void* owner, tcp::acceptor& acceptor) {
    acceptor.async_accept(std::bind_front(&NetWorking::on_accept, this, owner, std::ref(acceptor)));
}

void NetWorking::on_accept(void* owner, tcp::acceptor& acceptor, const boost::system::error_code& error,
                           tcp::socket socket) {
    std::unique_lock lock(m_mutex);
    // The acceptor has gone with its owner.
    if (!m_owners.contains(owner)) return;
    accept_next(owner, acceptor);
    if (error) return logger.error("error during accept on peer socket ", error.message());

    if (boost::system::error_code failure; socket.set_option(tcp::no_delay(true), failure)) {
        logger.warning("could not set no_delay on peer socket ", failure.message());
    }
    // Entered before it reads, because it may close as soon as it does.
    const auto peer = std::make_shared<NetWorking_TCP_Peer_Connection>(*this, owner, std::move(socket));
    peer->set_do_remove_after_close(true);
    m_peers[peer->peer_id()] = peer;
    lock.unlock();
    if (peer->init() != 0) return;
    peer->set_do_callback_after_close(false);
    peer->close(true);
}

void NetWorking::remove_peer(int peer_id) {
    const std::lock_guard lock(m_mutex);
    m_peers.erase(peer_id);
}

std::vector<ZV_Endpoint_Both> NetWorking::get_local_endpoints() const {
    const std::lock_guard lock(m_mutex);
    std::vector<ZV_Endpoint_Both> endpoints;
    for (const auto& [owner, acceptors] : m_owners) {
        for (const auto& acceptor : acceptors) {
            boost::system::error_code error;
            if (const auto local = acceptor->local_endpoint(error); !error) endpoints.push_back(local);
        }
    }
    return sorted_endpoints(std::move(endpoints));
}

std::vector<std::string> NetWorking::get_binding_ips() const {
    return to_binding_ips(get_local_endpoints());
}

std::vector<std::string> NetWorking::get_binding_endpoints() const {
    return to_binding_endpoints(get_local_endpoints());
}

void NetWorking::stop() {
    m_work.reset();
    std::unique_lock lock(m_mutex);
    m_owners.clear();
    const auto peers = std::exchange(m_peers, {});
    lock.unlock();

    for (const auto& [id, peer] : peers) peer->close(true);
    for (auto& thread : std::exchange(m_threads, {})) thread.join();
}

} // namespace com::zentravox
