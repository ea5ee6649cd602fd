/*
 * Binds one UDP socket, sends datagrams in batches with sendmmsg, receives them one by one with
 * recvmsg, and takes the socket away while other threads may still be calling. Sending, waiting
 * and receiving hold m_socket_mutex shared and then look whether m_socket still exists; close()
 * takes that mutex exclusively to destroy it. The descriptor is non-blocking, so a reader asks
 * when_readable() for a wake-up and then calls receive(), while a sender that meets a full buffer
 * waits in poll.
 */
#include "common/net/udp_socket_data.hpp"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/ip/v6_only.hpp>

#include "common/net/ancillary_data.hpp"

namespace com::zentravox {

using boost::asio::ip::udp;

struct UDPSocketData::Socket : udp::socket {
    using udp::socket::socket;
};

namespace {

/// Enough to lose no voice during a burst of logins. The system may grant less.
constexpr int server_receive_buffer_size = 4 * 1024 * 1024;

/// A client reads while it handles what it has read, and a server may have both of its windows of commands under way
/// at once: 256 datagrams, which the system's default buffer does not hold. The system may grant less.
constexpr int client_receive_buffer_size = 1024 * 1024;

// Bounds the arrays on the stack of send(); 150 datagrams go out in rounds of 64, 64 and 22.
constexpr std::size_t messages_per_call = 64;

/// A send buffer that stays full for this long is as good as a broken link, and must not hang the caller.
constexpr int full_buffer_patience_ms = 1000;

std::error_code last_error() {
    return {errno, std::system_category()};
}

void enable_packet_info(udp::socket& socket, bool is_v4) {
    const int on = 1;
    if (setsockopt(socket.native_handle(), is_v4 ? IPPROTO_IP : IPPROTO_IPV6, is_v4 ? IP_PKTINFO : IPV6_RECVPKTINFO,
                   &on, sizeof on) != 0) {
        throw boost::system::system_error(errno, boost::system::system_category(), "set_option");
    }
}

// poll answers 0 when the time is up. An interrupted poll answers -1 and counts as writable here,
// which merely makes the caller try the send again.
bool wait_until_writable(int descriptor) {
    pollfd request{.fd = descriptor, .events = POLLOUT};
    return poll(&request, 1, full_buffer_patience_ms) != 0;
}

// sendmmsg reports an error only if the first message of the span fails, and otherwise the number
// it sent. So the message to skip after an error is the first one left: if the second of three is
// refused, the calls return 1, -1 and 1.
std::error_code send_messages(int descriptor, std::span<mmsghdr> messages) {
    std::error_code failure;
    while (!messages.empty()) {
        const int sent = sendmmsg(descriptor, messages.data(), static_cast<unsigned>(messages.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            messages = messages.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        const std::error_code error = last_error();
        if (error == std::errc::operation_would_block) {
            if (!wait_until_writable(descriptor)) return error;
        } else if (error != std::errc::interrupted) {
            failure = error;
            messages = messages.subspan(1);
        }
    }
    return failure;
}

} // namespace

UDPSocketData::UDPSocketData(boost::asio::io_context& context, Role role, const ZV_Endpoint_Both& local,
                             TransmissionReceiveBase& owner)
    : m_owner(&owner), m_socket(std::make_unique<Socket>(context, local.is_v4() ? udp::v4() : udp::v6())) {
    // Has to precede bind, after which the system refuses the change.
    if (local.is_v6()) m_socket->set_option(boost::asio::ip::v6_only(true));
    if (role == Role::server) enable_packet_info(*m_socket, local.is_v4());
    boost::system::error_code ignored;
    m_socket->set_option(udp::socket::receive_buffer_size(role == Role::server ? server_receive_buffer_size
                                                                               : client_receive_buffer_size),
                         ignored);
    // Without this, recvmsg on an empty queue would block with m_socket_mutex held shared, and
    // close() would have to wait for it.
    m_socket->non_blocking(true);
    m_socket->bind(local.as<udp::endpoint>());
    const udp::endpoint bound = m_socket->local_endpoint();
    m_local = bound;
    m_any_address = bound.address().is_unspecified();
}

// Defaulted here, where Socket is complete, as the unique_ptr needs to delete it.
UDPSocketData::~UDPSocketData() = default;

std::error_code UDPSocketData::send(std::span<const Routed_Datagram> datagrams) {
    if (m_closed) return {};
    const std::shared_lock lock(m_socket_mutex);
    if (!m_socket) return {};

    std::array<mmsghdr, messages_per_call> messages;
    std::array<iovec, messages_per_call> buffers;
    std::array<Msg_Ancillary_Data, messages_per_call> controls;
    std::error_code failure;
    while (!datagrams.empty()) {
        const std::size_t count = std::min(datagrams.size(), messages_per_call);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& [bytes, route] = datagrams[i];
            buffers[i] = {bytes.data(), bytes.size()};
            // Assigning the whole header also clears the control fields, which may still point to
            // ancillary data from the round before.
            messages[i].msg_hdr = {.msg_name = const_cast<sockaddr*>(route.peer.data()),
                                   .msg_namelen = route.peer.size(),
                                   .msg_iov = &buffers[i],
                                   .msg_iovlen = 1};
            // On a wildcard address the system would choose the source by its routes, and a peer
            // could get its answer from another address than the one it wrote to.
            if (m_any_address && route.local) controls[i].set_ip_packet_info(messages[i].msg_hdr, *route.local);
        }
        if (auto error = send_messages(m_socket->native_handle(), std::span(messages).first(count))) failure = error;
        datagrams = datagrams.subspan(count);
    }
    return failure;
}

// One call arms one wait, and nothing is read here. Errors other than an abort still run `then`.
void UDPSocketData::when_readable(std::function<void()> then) {
    const std::shared_lock lock(m_socket_mutex);
    if (!m_socket) return;
    m_socket->async_wait(udp::socket::wait_read, [then = std::move(then)](const boost::system::error_code& error) {
        if (error != boost::asio::error::operation_aborted) then();
    });
}

std::error_code UDPSocketData::receive(Byte_Span& buffer, Packet_Origin& origin) {
    const std::shared_lock lock(m_socket_mutex);
    // A closed socket looks like one with nothing to read.
    if (!m_socket) return std::make_error_code(std::errc::operation_would_block);

    sockaddr_in6 sender{};
    iovec vector{buffer.data(), buffer.size()};
    msghdr message{.msg_name = &sender, .msg_namelen = sizeof sender, .msg_iov = &vector, .msg_iovlen = 1};
    Msg_Ancillary_Data control;
    control.receive_into(message);
    const ssize_t size = recvmsg(m_socket->native_handle(), &message, 0);
    // Zero is not a failure: UDP allows an empty datagram.
    if (size < 0) return last_error();

    buffer = buffer.first(static_cast<std::size_t>(size));
    origin.peer = {ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&sender), message.msg_namelen};
    origin.local = Msg_Ancillary_Data::get_ip_packet_info(message);
    return {};
}

void UDPSocketData::close() {
    // The flag turns new users away, who could otherwise keep the locks from us for ever.
    if (m_closed.exchange(true)) return;
    on_closing();
    {
        // Destroyed and not just closed, because this record may outlive the I/O context.
        const std::lock_guard lock(m_socket_mutex);
        // Waits for the system calls under way, and ends a pending wait with operation_aborted,
        // which when_readable() swallows.
        m_socket.reset();
    }
    { const std::lock_guard wait_for_deliveries(m_delivery_mutex); }
    on_closed();
}

} // namespace com::zentravox
