#include "common/filetransfer/transfer_socket.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#if __has_include(<linux/sockios.h>)
#include <linux/sockios.h>
#endif

namespace com::zentravox::commonlib {

void Transfer_Socket::never_block() {
    boost::system::error_code ignored;
    non_blocking(true, ignored);
}

void Transfer_Socket::keep_send_queue_short(std::size_t bytes) {
    const int mark = static_cast<int>(bytes);
    setsockopt(native_handle(), IPPROTO_TCP, TCP_NOTSENT_LOWAT, &mark, sizeof mark);

    // Waiting for more data to fill a segment would now wait for a write that waits for it in turn.
    boost::system::error_code ignored;
    set_option(boost::asio::ip::tcp::no_delay(true), ignored);
}

std::size_t Transfer_Socket::send_queue_size() {
    int bytes = 0;
    return ioctl(native_handle(), TIOCOUTQ, &bytes) == 0 ? static_cast<std::size_t>(bytes) : 0;
}

std::size_t Transfer_Socket::unacknowledged_data() {
    const std::size_t queued = send_queue_size();
    tcp_info info{};
    socklen_t size = sizeof info;
    const bool end_is_queued =
        getsockopt(native_handle(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        (info.tcpi_state == TCP_FIN_WAIT1 || info.tcpi_state == TCP_CLOSING || info.tcpi_state == TCP_LAST_ACK);
    return end_is_queued && queued != 0 ? queued - 1 : queued;
}

bool Transfer_Socket::is_held_back() {
    int unsent = 0;
#ifdef SIOCOUTQNSD
    ioctl(native_handle(), SIOCOUTQNSD, &unsent);
#endif
    return unsent > 0 && static_cast<std::size_t>(unsent) == send_queue_size();
}

void Transfer_Socket::end_sending() {
    boost::system::error_code ignored;
    shutdown(shutdown_send, ignored);
}

void Transfer_Socket::close_in_order() {
    end_sending();
    boost::system::error_code ignored;
    close(ignored);
}

void Transfer_Socket::close_with_reset() {
    boost::system::error_code ignored;
    set_option(linger(true, 0), ignored);
    close(ignored);
}

} // namespace com::zentravox::commonlib
