#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "support/wait.hpp"

namespace com::zentravox::test {

/// A blocking TCP socket on the loopback interface, with which a test plays the other side.
class Tcp_Peer {
public:
    enum class End { closed, reset, still_open };

    /// @param from  One of the loopback addresses, which all begin with 127.
    static Tcp_Peer connect_to(std::uint16_t port, const char* from = "127.0.0.1") {
        Tcp_Peer peer = bound_to(from);
        const sockaddr_in target = address_of("127.0.0.1", port);
        checked(connect(peer.m_socket, reinterpret_cast<const sockaddr*>(&target), sizeof target));
        return peer;
    }

    static Tcp_Peer listening() {
        Tcp_Peer peer = bound_to("127.0.0.1");
        checked(listen(peer.m_socket, SOMAXCONN));
        return peer;
    }

    Tcp_Peer(Tcp_Peer&& other) noexcept : m_socket(std::exchange(other.m_socket, -1)) {}
    ~Tcp_Peer() { close(); }

    Tcp_Peer accept() const { return Tcp_Peer(checked(accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC))); }

    std::uint16_t port() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        checked(getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size));
        return ntohs(address.sin_port);
    }

    /// Connections inherit it from the socket that accepts them.
    void set_receive_buffer(int bytes) const {
        checked(setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes));
    }

    void send(std::string_view bytes) const {
        while (!bytes.empty()) bytes.remove_prefix(checked(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL)));
    }

    /// Fewer than `count` bytes only if the connection ends first.
    std::string receive(std::size_t count) const {
        std::string bytes(count, '\0');
        std::size_t have = 0;
        for (ssize_t got = 0; have < count && (got = recv(m_socket, bytes.data() + have, count - have, 0)) > 0;)
            have += got;
        bytes.resize(have);
        return bytes;
    }

    /// Waits for the next byte, which should not come.
    End await_end() const {
        char byte = 0;
        const ssize_t got = recv(m_socket, &byte, 1, 0);
        return got == 0 ? End::closed : got < 0 && errno == ECONNRESET ? End::reset : End::still_open;
    }

    /// Whether neither a byte nor the end has come so far.
    bool is_quiet() const {
        char byte = 0;
        return recv(m_socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
    }

    void end_sending() const { shutdown(m_socket, SHUT_WR); }

    /// Sends the acknowledgement that the system may hold back for a while, as it does for an end of stream.
    void acknowledge_now() const {
        const int now = 1;
        setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &now, sizeof now);
    }

    void close() {
        if (m_socket != -1) ::close(std::exchange(m_socket, -1));
    }

    /// Closes so that the other side reads an error.
    void reset() {
        const linger at_once{.l_onoff = 1, .l_linger = 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
        close();
    }

private:
    explicit Tcp_Peer(int socket) : m_socket(socket) {
        const timeval limit{.tv_sec = patience.count(), .tv_usec = 0};
        for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
            setsockopt(m_socket, SOL_SOCKET, option, &limit, sizeof limit);
    }

    template <class Result>
    static Result checked(Result result) {
        if (result < 0) throw std::system_error(errno, std::system_category());
        return result;
    }

    static sockaddr_in address_of(const char* text, std::uint16_t port) {
        return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {inet_addr(text)}};
    }

    static Tcp_Peer bound_to(const char* text) {
        Tcp_Peer peer(checked(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)));
        const sockaddr_in address = address_of(text, 0);
        checked(bind(peer.m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
        return peer;
    }

    int m_socket;
};

} // namespace com::zentravox::test
