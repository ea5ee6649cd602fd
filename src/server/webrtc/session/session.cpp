#include "server/webrtc/session/session.hpp"

#include <iterator>
#include <optional>
#include <utility>

#include <boost/asio/post.hpp>

#include "log/log.hpp"
#include "log/log_throttle.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

/// Beyond these, datagrams are dropped as a full network would drop them.
constexpr std::size_t most_waiting_datagrams = 128;

// The first byte tells the protocols of one port apart (RFC 7983).

bool is_dtls(Byte_View datagram) {
    return datagram.front() >= 20 && datagram.front() <= 63;
}

bool is_media(Byte_View datagram) {
    return datagram.front() >= 128 && datagram.front() <= 191;
}

} // namespace

Session::Session(std::shared_ptr<Server> server, Strand strand)
    : m_server(std::move(server)), m_strand(std::move(strand)), m_last_activity(m_server->clock().now()) {}

Session::~Session() {
    stop_lingering();
}

bool Session::associate(std::unique_ptr<Dtls_Context> context, const Packet_Origin& route) {
    const std::lock_guard lock(m_mutex);
    if (m_is_closed || m_dtls) return false;
    try {
        m_sctp.emplace(Dtls_Context::maxRecordPayload(), [this] { post([this] { send_timer_output(); }); });
        m_dtls = std::move(context);
        m_route = route;
        if (m_server->addSessionByEndpoint(route.peer, shared_from_this())) {
            m_is_associated = true;
            return true;
        }
    } catch (const std::exception& failure) {
        logger.error("failed to associate session: ", failure.what());
    }
    m_sctp.reset();
    m_dtls.reset();
    m_route = {};
    return false;
}

void Session::make_way_for(const std::shared_ptr<Session>& successor) {
    const std::lock_guard lock(m_mutex);
    // The first to check from here keeps the place while it lives: a check needs no answer, so a later one may come
    // from a stranger who only writes this endpoint's address on it.
    if (m_successor.expired()) m_successor = successor;
}

void Session::resume_handshake() {
    m_is_held_back = false;
    run([this] { handleDtls({}); });
}

void Session::receive(Byte_View datagram) {
    if (m_is_closed || datagram.empty()) return;
    if (m_is_held_back) {
        if (is_dtls(datagram)) on_held_back();
        return;
    }
    if (is_media(datagram)) return m_is_finishing ? void() : receiveMedia(datagram);
    if (!is_dtls(datagram) || m_waiting_datagrams >= most_waiting_datagrams) return;

    ++m_waiting_datagrams;
    post([this, packet = to_bytes(datagram)] {
        --m_waiting_datagrams;
        handleDtls(packet);
    });
}

bool Session::close() {
    if (m_is_closed.exchange(true)) {
        stop_lingering();
        return true;
    }
    end();
    {
        const std::lock_guard lock(m_mutex);
        if (m_dtls) {
            m_server->removeSessionByEndpoint(m_route.peer, *this);
            // One that was held back has sent nothing, and leaves in silence: its browser's next hello begins anew.
            if (!m_is_held_back && !m_is_replaced) {
                m_sctp->sctpShutdown();
                writeDtls();
                m_dtls->notify_close();
            }
            m_sctp.reset();
            m_dtls.reset();
        }
    }
    // Only now, since a server that stops waits for this before it closes the socket.
    stop_lingering();
    return false;
}

void Session::finish() {
    if (m_is_closed || m_is_finishing.exchange(true)) return;
    end();
    std::optional<ZV_Endpoint_Both> peer;
    {
        // Under the lock, since a session that has not been associated yet may be associated meanwhile.
        const std::lock_guard lock(m_mutex);
        if (m_dtls) peer = m_route.peer;
    }
    const std::uint64_t ticket = peer ? m_server->begin_lingering(weak_from_this(), *peer) : 0;
    if (ticket == 0) {
        close();
        return;
    }
    // Should another thread close it meanwhile, the close below stops the count.
    m_lingering_ticket = ticket;
    m_lingers = true;
    m_last_activity = m_server->clock().now();
    std::unique_lock lock(m_mutex);
    if (m_dtls && m_sctp->sctpShutdown() && writeDtls() && !m_sctp->has_ended()) return;
    lock.unlock();
    close();
}

void Session::stop_lingering() {
    if (m_lingers.exchange(false)) m_server->end_lingering(m_lingering_ticket);
}

void Session::end() {
    if (!m_has_ended.exchange(true)) on_end();
}

void Session::touch() {
    if (!m_is_finishing) m_last_activity = m_server->clock().now();
}

void Session::post(std::function<void()> work) {
    boost::asio::post(m_strand, [weak = weak_from_this(), work = std::move(work)] {
        if (const auto self = weak.lock()) self->run(work);
    });
}

void Session::run(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& failure) {
        logger.error(failure.what());
        close();
    }
}

std::unique_ptr<Strp_State> Session::makeSrtpState() const {
    const std::lock_guard lock(m_mutex);
    const auto keys = m_dtls ? m_dtls->export_srtp_keys() : std::nullopt;
    return keys ? std::make_unique<Strp_State>(*keys) : nullptr;
}

void Session::handleDtls(Byte_View datagram) {
    const Progress progress = take_datagram(datagram);
    if (progress.is_replaced) return give_way(datagram);
    if (progress.has_connected) onConnected();
    for (const Sctp_Message& message : progress.messages) {
        if (!m_is_closed && !m_is_finishing) onSctpMessage(message);
    }
    if (progress.has_failed || progress.has_finished) close();
}

Session::Progress Session::take_datagram(Byte_View datagram) {
    const std::lock_guard lock(m_mutex);
    if (!m_dtls) return {};
    Progress progress = m_dtls->is_connected() ? sctpInput(datagram) : shake_hands(datagram);
    if (progress.is_replaced) {
        m_is_replaced = true;
        return progress;
    }
    progress.has_failed = progress.has_failed || !writeDtls();
    progress.has_finished = m_is_finishing && m_sctp->has_ended();
    return progress;
}

// A browser may vanish without a word, and its port go to a new connection: of its own, or of another behind the same
// router. Once that one has shown its cookie, the endpoint is its own.
void Session::give_way(Byte_View hello) {
    std::unique_lock lock(m_mutex);
    const std::shared_ptr<Session> successor = m_successor.lock();
    const Packet_Origin route = m_route;
    lock.unlock();
    close();
    m_server->reconnect(successor, hello, route);
}

void Session::onSctpMessage(const Sctp_Message& message) {
    if (message.protocol == Payload_Protocol::string) return onTextMessage(text_of(message.data));
    if (message.protocol != Payload_Protocol::control) return;
    if (const auto channel = Data_Channel_Open::parse(message.data)) {
        sctpSend(Payload_Protocol::control, message.stream, data_channel_ack);
        onChannelOpen(message.stream, channel->label, channel->protocol);
    }
}

void Session::sctpSend(Payload_Protocol protocol, std::uint16_t stream, Byte_View message) {
    std::unique_lock lock(m_mutex);
    if (!m_dtls || m_is_finishing || (m_sctp->send(protocol, stream, message) && writeDtls())) return;
    // To go on without this message would leave the browser with a false picture of the server.
    lock.unlock();
    close();
}

void Session::send_timer_output() {
    std::unique_lock lock(m_mutex);
    if (!m_dtls || (writeDtls() && !(m_is_finishing && m_sctp->has_ended()))) return;
    lock.unlock();
    close();
}

Session::Progress Session::shake_hands(Byte_View datagram) {
    const int step = m_dtls->step();
    int result = m_dtls->handshake(datagram);
    if (result == MBEDTLS_ERR_SSL_HELLO_VERIFY_REQUIRED) {
        result = m_dtls->restart();
    } else if (m_dtls->step() != step && !datagram.empty()) {
        on_progress();
    }
    if (result == 0 || result == MBEDTLS_ERR_SSL_WANT_READ) return {.has_connected = m_dtls->is_connected()};
    logDtlsError("SSL/TLS handshake: failed to negotiate dtls parameters", result);
    return {.has_failed = true};
}

Session::Progress Session::sctpInput(Byte_View datagram) {
    Progress progress;
    const int result = m_dtls->read(datagram, [&](Byte_View record) {
        on_progress();
        // The browser's first record shows that its side of the handshake is over too, which may be long after ours
        // when our last flight is lost. Only now can the association's packets arrive: begun before, it would take
        // the wait for losses, and for a round trip.
        if (!m_has_started_sctp) m_has_started_sctp = m_sctp->start();
        if (!m_has_started_sctp) return void(progress.has_failed = true);
        std::ranges::move(m_sctp->input(record), std::back_inserter(progress.messages));
    });
    progress.is_replaced = result == MBEDTLS_ERR_SSL_CLIENT_RECONNECT;
    progress.has_failed = progress.has_failed || result != MBEDTLS_ERR_SSL_WANT_READ;
    return progress;
}

/// The association starts with the browser's first record, and has nothing to send before.
bool Session::writeDtls() {
    if (!m_dtls->is_connected()) return true;
    for (const Packet& packet : m_sctp->take_output()) {
        const int result = m_dtls->write(packet);
        if (result < 0) {
            logDtlsError("write failed", result);
            return false;
        }
    }
    return true;
}

void Session::logDtlsError(std::string_view text, int result) const {
    static Log_Throttle throttle(std::chrono::seconds(1)); // Anybody can spoil a handshake.
    if (!throttle.allow(Clock::steady())) return;
    logger.error(text, "; ", m_route.peer.get_ip_address_and_port(), ", reason: ", mbedtls_error_text(result));
}

} // namespace com::zentravox::server::webrtc
