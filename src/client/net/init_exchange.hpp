#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "common/packet/init_packet.hpp"

namespace com::zentravox {

/// Where a client stands in the INIT exchange: which step it has sent, when to send that again, and which replies
/// fit. Times are monotonic milliseconds.
class Init_Exchange {
public:
    struct Request {
        std::string connect_text;
        std::uint32_t counter;
        std::uint32_t timestamp;
        Cipher_Set ciphers;
        bool allow_x25519;

        /// The server may ignore a solution until then, so that step's time runs only from there.
        std::uint64_t solution_ignored_until = 0;
    };

    /// Begins with a request for a cookie.
    Init_Exchange(Request request, std::uint64_t now);
    Init_Exchange(const Init_Exchange&) = delete;
    Init_Exchange& operator=(const Init_Exchange&) = delete;
    ~Init_Exchange() { m_ended.request_stop(); }

    const OutgoingINITPacket& step() const { return m_step; }
    void begin_step(OutgoingINITPacket step, std::uint64_t now);
    OutgoingINITPacket create_getCookie_packet();

    bool has_timed_out(std::uint64_t now) const;

    /// The step once more, if it is time for that.
    std::optional<OutgoingINITPacket> take_resend(std::uint64_t now);

    /// Whether to act on a reply. One that sets the exchange back is counted, and only a few are allowed.
    bool accept(const IncomingINITPacket& reply);

    /// A puzzle that was accepted keeps further ones away until this is called.
    void puzzle_done() { m_solving = false; }

    /// Tells whoever works for this exchange without its owner's lock that it has ended.
    std::stop_token ended() const { return m_ended.get_token(); }

    void set_server_ciphers(Cipher_Set ciphers) { m_server_ciphers = ciphers; }

    /// The strongest cipher that both sides allow.
    std::optional<Protocol_Encryption_Cipher> common_cipher() const;

    bool asks_for_x25519(Protocol_Encryption_Cipher cipher) const;

    /// The client's first command, completed by what depends on the cipher.
    std::string connect_text(Protocol_Encryption_Cipher cipher) const;

private:
    bool accept_puzzle(const IncomingINITPacket& reply);
    bool take_turn();

    Request m_request;
    OutgoingINITPacket m_step;
    std::uint64_t m_step_start;
    std::uint64_t m_last_sent;
    Cipher_Set m_server_ciphers = cipher_bit(Protocol_Encryption_Cipher::AES_128);
    std::uint32_t m_highest_level = 0;
    int m_restarts = 0;
    bool m_solving = false;
    std::stop_source m_ended;
};

} // namespace com::zentravox
