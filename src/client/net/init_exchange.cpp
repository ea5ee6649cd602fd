/*
 * Tracks a client's INIT exchange as plain state: it sends nothing, takes no lock and reads no
 * clock, so its owner passes in the time and guards it. `begin_step` records the step being sent,
 * `take_resend` and `has_timed_out` measure from that record, and `accept` holds replies against
 * it. Until the server's ciphers are set, only AES-128 counts as allowed by the server.
 */
#include "client/net/init_exchange.hpp"

#include <algorithm>
#include <utility>

#include "strings/concat.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint64_t step_timeout = 5000;
constexpr std::uint64_t shortest_resend_time = 500;
constexpr int most_restarts = 5;

/// Asks the server to name its ciphers beside the cookie.
constexpr std::uint16_t cipher_request = 1;

} // namespace

// `m_request` must stay declared before `m_step`, as the first cookie request is built from it.
Init_Exchange::Init_Exchange(Request request, std::uint64_t now)
    : m_request(std::move(request)), m_step(create_getCookie_packet()), m_step_start(now), m_last_sent(now) {}

void Init_Exchange::begin_step(OutgoingINITPacket step, std::uint64_t now) {
    m_step = std::move(step);
    // Can lie ahead: a solution sent at 1000 but ignored until 3000 times out after 8000, not
    // 6000.
    m_step_start =
        m_step.getCommand() == Init_Step::solve_puzzle ? std::max(now, m_request.solution_ignored_until) : now;
    m_last_sent = now;
}

OutgoingINITPacket Init_Exchange::create_getCookie_packet() {
    Bytes data;
    // Each request, a resent one too, takes a new counter value.
    Byte_Writer(data).big_endian(m_request.timestamp).big_endian(++m_request.counter).big_endian(cipher_request);
    data.resize(init::cookie_request_size);
    return {Role::client, Init_Step::get_cookie, data};
}

bool Init_Exchange::has_timed_out(std::uint64_t now) const {
    return now > m_step_start + step_timeout;
}

std::optional<OutgoingINITPacket> Init_Exchange::take_resend(std::uint64_t now) {
    // The pause grows by a third of the time already spent: a step begun at 0 and resent at 600 is
    // next due after 600 + 200 + 500 = 1300. The `min` stops the unsigned difference from wrapping
    // when the step starts in the future.
    const std::uint64_t waited = m_last_sent - std::min(m_step_start, m_last_sent);
    if (m_solving || now <= m_last_sent + waited / 3 + shortest_resend_time) return std::nullopt;
    m_last_sent = now;
    return m_step.getCommand() == Init_Step::get_cookie ? create_getCookie_packet() : m_step;
}

bool Init_Exchange::accept(const IncomingINITPacket& reply) {
    const Init_Step sent = m_step.getCommand();
    const Init_Step answer = reply.getCommand();
    const bool is_next = static_cast<int>(answer) == static_cast<int>(sent) + 1;
    const bool sets_back =
        answer == Init_Step::restart || (sent == Init_Step::get_puzzle && answer == Init_Step::set_cookie);
    if (!is_next && !sets_back) return false;
    // A refusal has a code where the step's data would be.
    if (reply.isErrorPacket()) return true;
    // Comes after the refusal, which counts even while a puzzle is being solved.
    if (m_solving) return false;
    if (sets_back) return take_turn();
    return answer == Init_Step::set_cookie || accept_puzzle(reply);
}

bool Init_Exchange::accept_puzzle(const IncomingINITPacket& reply) {
    const bool is_another = reply.getCommand() == Init_Step::set_harder_puzzle;
    // The level is tested first, so a repeated puzzle uses up none of the restarts, which harder
    // puzzles share with set-backs.
    if (is_another && (reply.puzzle_level() <= m_highest_level || !take_turn())) return false;
    m_highest_level = reply.puzzle_level();
    m_solving = true;
    return true;
}

bool Init_Exchange::take_turn() {
    if (m_restarts >= most_restarts) return false;
    ++m_restarts;
    return true;
}

std::optional<Protocol_Encryption_Cipher> Init_Exchange::common_cipher() const {
    using enum Protocol_Encryption_Cipher;
    for (const auto cipher : {AES_256, AES_128}) {
        if ((m_request.ciphers & m_server_ciphers & cipher_bit(cipher)) != 0) return cipher;
    }
    return std::nullopt;
}

bool Init_Exchange::asks_for_x25519(Protocol_Encryption_Cipher cipher) const {
    // A server uses AES-256 in that agreement, whatever was chosen.
    return m_request.allow_x25519 && cipher == Protocol_Encryption_Cipher::AES_256;
}

std::string Init_Exchange::connect_text(Protocol_Encryption_Cipher cipher) const {
    return concat(m_request.connect_text, asks_for_x25519(cipher) ? " a=1" : "", " c=", cipher);
}

} // namespace com::zentravox
