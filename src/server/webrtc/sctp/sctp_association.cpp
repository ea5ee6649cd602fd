#include "server/webrtc/sctp/sctp_association.hpp"

#include <arpa/inet.h>
#include <usrsctp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "base/c_handle.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};
constexpr std::uint16_t port = 5000;
constexpr std::uint32_t timer_period_ms = 10;

/// What the stack adds to its path MTU, and a margin.
constexpr std::size_t packet_overhead = 22;

/// A login has 10 seconds. With the stack's own times (3 s at first, doubled up to a minute), a lost INIT put off
/// every later resend by seconds, and one lost message more left the browser waiting past that.
constexpr sctp_rtoinfo retransmission_times{
    .srto_initial = static_cast<std::uint32_t>(Sctp_Association::first_timeout.count()),
    .srto_max = static_cast<std::uint32_t>(Sctp_Association::longest_timeout.count()),
    .srto_min = static_cast<std::uint32_t>(Sctp_Association::first_timeout.count())};

/// The browser sends an INIT, and so does the stack: the first to be answered begins the association. While neither
/// is, the stack would back off the timer of its own, and the association would keep that wait as its timeout for its
/// first losses. So the INIT goes again each first timeout, for about as long as the stack's own times tried it (8
/// attempts, 21 s). The stack counts the attempts of its COOKIE ECHO in the same way, but backs their timer off.
constexpr sctp_initmsg init_times{
    .sinit_num_ostreams = 0, // zero keeps what the stack has
    .sinit_max_instreams = 0,
    .sinit_max_attempts = 21,
    .sinit_max_init_timeo = static_cast<std::uint16_t>(Sctp_Association::first_timeout.count())};

constexpr std::array<std::uint16_t, 12> subscribed_events{
    SCTP_ASSOC_CHANGE,          SCTP_PEER_ADDR_CHANGE,       SCTP_REMOTE_ERROR,         SCTP_SHUTDOWN_EVENT,
    SCTP_ADAPTATION_INDICATION, SCTP_PARTIAL_DELIVERY_EVENT, SCTP_AUTHENTICATION_EVENT, SCTP_STREAM_RESET_EVENT,
    SCTP_SENDER_DRY_EVENT,      SCTP_ASSOC_RESET_EVENT,      SCTP_STREAM_CHANGE_EVENT,  SCTP_SEND_FAILED_EVENT};

/// Held around every call into usrsctp, and so inside its hooks. Its own locks do not make closing a socket safe
/// against its timers, and only commands travel this way, so one lock for all costs little.
std::mutex stack_mutex;
std::unordered_map<void*, Sctp_Association*>* associations = nullptr;
bool running_timers = false;

void* new_address() {
    static std::atomic<std::uintptr_t> last = 0;
    return reinterpret_cast<void*>(++last);
}

Sctp_Association* find_association(void* address) {
    const auto found = associations->find(address);
    return found != associations->end() ? found->second : nullptr;
}

void log_system_error(std::string_view failure) {
    logger.error(failure, ":", std::generic_category().message(errno));
}

template <class Value>
bool set_option(struct socket* socket, int level, int name, const Value& value) {
    return usrsctp_setsockopt(socket, level, name, &value, sizeof value) == 0;
}

bool configure(struct socket* socket) {
    const auto subscribe = [&](std::uint16_t type) {
        return set_option(socket, IPPROTO_SCTP, SCTP_EVENT, sctp_event{SCTP_ALL_ASSOC, type, 1});
    };
    return usrsctp_set_non_blocking(socket, 1) == 0 &&
           set_option(socket, SOL_SOCKET, SO_LINGER, linger{.l_onoff = 1, .l_linger = 0}) &&
           set_option(socket, SOL_SOCKET, SO_SNDBUF, Sctp_Association::send_buffer_size) &&
           set_option(socket, IPPROTO_SCTP, SCTP_NODELAY, 1) &&
           set_option(socket, IPPROTO_SCTP, SCTP_RTOINFO, retransmission_times) &&
           set_option(socket, IPPROTO_SCTP, SCTP_INITMSG, init_times) &&
           std::ranges::all_of(subscribed_events, subscribe);
}

/// Both ends have the same address: it only tells the associations of this process apart.
sockaddr_conn end_of(void* address) {
    return {.sconn_family = AF_CONN, .sconn_port = htons(port), .sconn_addr = address};
}

bool bind(struct socket* socket, void* address) {
    sockaddr_conn end = end_of(address);
    return usrsctp_bind(socket, reinterpret_cast<sockaddr*>(&end), sizeof end) == 0;
}

bool connect(struct socket* socket, void* address, std::size_t largest_packet) {
    sockaddr_conn end = end_of(address);
    if (usrsctp_connect(socket, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 && errno != EINPROGRESS)
        return false;

    sctp_paddrparams path{};
    std::memcpy(&path.spp_address, &end, sizeof end);
    path.spp_flags = SPP_PMTUD_DISABLE;
    path.spp_pathmtu = static_cast<std::uint32_t>(largest_packet - packet_overhead);
    return set_option(socket, IPPROTO_SCTP, SCTP_PEER_ADDR_PARAMS, path);
}

} // namespace

struct Sctp_Association::Hooks {
    static int sctpOutputCallback(void* address, void* packet, std::size_t size, std::uint8_t, std::uint8_t) {
        if (size > largest_datagram) {
            logger.error("sctp packet larger then max mtu");
            return -1;
        }
        Sctp_Association* const association = find_association(address);
        if (!association) return -1;
        association->m_output.push_back(to_bytes({static_cast<const std::uint8_t*>(packet), size}));
        if (running_timers && association->m_output.size() == 1) association->m_on_timer_output();
        return 0;
    }

    static int sctpReceiveCallback(struct socket*, sctp_sockstore from, void* data, std::size_t size, sctp_rcvinfo info,
                                   int flags, void* address) {
        const C_Handle<std::uint8_t, std::free> bytes(static_cast<std::uint8_t*>(data));
        if (!bytes) return -1;
        if (flags & MSG_NOTIFICATION) {
            take_notification(address, {bytes.get(), size});
            return 0;
        }
        if (from.sa.sa_family != AF_CONN) {
            logger.error("invalid sctp address");
            return -1;
        }
        Sctp_Association* const association = find_association(from.sconn.sconn_addr);
        if (!association) return -1;

        const bool is_last_piece = (flags & MSG_EOR) != 0;
        const bool is_first_piece = !std::exchange(association->m_inside_partial_message, !is_last_piece);
        if (!is_first_piece || !is_last_piece) return -1;
        association->m_messages.push_back(
            {Payload_Protocol{ntohl(info.rcv_ppid)}, info.rcv_sid, to_bytes({bytes.get(), size})});
        return 0;
    }

    /// A notification comes from no address, so the socket tells whose it is.
    static void take_notification(void* address, Byte_View notification) {
        sctp_assoc_change change{};
        if (notification.size() < sizeof change) return;
        std::memcpy(&change, notification.data(), sizeof change);
        if (change.sac_type != SCTP_ASSOC_CHANGE) return;
        if (change.sac_state != SCTP_SHUTDOWN_COMP && change.sac_state != SCTP_COMM_LOST &&
            change.sac_state != SCTP_CANT_STR_ASSOC)
            return;
        Sctp_Association* const association = find_association(address);
        if (!association) return;
        association->m_has_ended = true;
        if (running_timers) association->m_on_timer_output();
    }
};

Sctp_Stack::Sctp_Stack(const Clock& clock)
    : m_clock(clock),
      m_last_run(clock.now()),
      m_timer(timer_period_ms, "Sctp_Stack", [this](std::uint64_t) { run_timers(); }) {
    {
        const std::lock_guard lock(stack_mutex);
        associations = &m_associations;
        usrsctp_init_nothreads(0, Sctp_Association::Hooks::sctpOutputCallback, nullptr);
        usrsctp_sysctl_set_sctp_max_chunks_on_queue(Sctp_Association::most_queued_chunks);
    }
    m_timer.insertTimerEvent();
}

Sctp_Stack::~Sctp_Stack() {
    constexpr int most_attempts = 1000;
    m_timer.removeTimerEvent();

    // The stack refuses to finish until its timers have freed the sockets that were closed last.
    const std::lock_guard lock(stack_mutex);
    for (int attempts = 0; attempts < most_attempts && usrsctp_finish() != 0; ++attempts)
        usrsctp_handle_timers(timer_period_ms);
    associations = nullptr;
}

void Sctp_Stack::run_timers() {
    const std::lock_guard lock(stack_mutex);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_last_run);
    if (elapsed.count() <= 0) return;
    m_last_run += elapsed;
    running_timers = true;
    // In steps of the timer's period, as the stack would see them, so that a timer set by another fires in its time.
    for (auto left = static_cast<std::uint32_t>(elapsed.count()); left > 0;) {
        const std::uint32_t step = std::min(left, timer_period_ms);
        usrsctp_handle_timers(step);
        left -= step;
    }
    running_timers = false;
}

Sctp_Association::Sctp_Association(std::size_t largest_packet, std::function<void()> on_timer_output)
    : m_address(new_address()), m_on_timer_output(std::move(on_timer_output)), m_largest_packet(largest_packet) {
    const std::lock_guard lock(stack_mutex);
    if (open()) return;
    log_system_error("failed to create sctp socket");
    close();
    throw std::runtime_error("sctp not available");
}

Sctp_Association::~Sctp_Association() {
    const std::lock_guard lock(stack_mutex);
    close();
}

bool Sctp_Association::start() {
    const std::lock_guard lock(stack_mutex);
    if (connect(m_socket, m_address, m_largest_packet)) return true;
    log_system_error("failed to create sctp socket");
    return false;
}

std::vector<Sctp_Message> Sctp_Association::input(Byte_View packet) {
    const std::lock_guard lock(stack_mutex);
    usrsctp_conninput(m_address, packet.data(), packet.size(), 0);
    return std::exchange(m_messages, {});
}

bool Sctp_Association::send(Payload_Protocol protocol, std::uint16_t stream, Byte_View message) {
    sctp_sndinfo info{.snd_sid = stream, .snd_ppid = htonl(static_cast<std::uint32_t>(protocol))};
    const std::lock_guard lock(stack_mutex);
    if (usrsctp_sendv(m_socket, message.data(), message.size(), nullptr, 0, &info, sizeof info, SCTP_SENDV_SNDINFO,
                      0) >= 0)
        return true;
    log_system_error("sctp send failed");
    return false;
}

bool Sctp_Association::sctpShutdown() {
    const std::lock_guard lock(stack_mutex);
    return usrsctp_shutdown(m_socket, SHUT_WR) == 0;
}

bool Sctp_Association::has_ended() const {
    const std::lock_guard lock(stack_mutex);
    return m_has_ended;
}

std::vector<Packet> Sctp_Association::take_output() {
    const std::lock_guard lock(stack_mutex);
    return std::exchange(m_output, {});
}

bool Sctp_Association::open() {
    associations->emplace(m_address, this);
    usrsctp_register_address(m_address);
    m_socket = usrsctp_socket(AF_CONN, SOCK_STREAM, IPPROTO_SCTP, Hooks::sctpReceiveCallback, nullptr, 0, m_address);
    return m_socket && configure(m_socket) && bind(m_socket, m_address);
}

void Sctp_Association::close() {
    associations->erase(m_address);
    if (m_socket) usrsctp_close(m_socket);
    usrsctp_deregister_address(m_address);
}

} // namespace com::zentravox::server::webrtc
