// The INIT exchange. Until its last step the server remembers nothing of a client.

#include <utility>

#include "common/commands/parameter_parser.hpp"
#include "common/packet/outgoing_command.hpp"
#include "server/net/packet_limiter.hpp"
#include "server/net/server_packet_handler.hpp"

namespace com::zentravox::server::net {

namespace {

/// 12 July 2013.
constexpr std::uint64_t oldest_version = 1373587200;

// The fields of a request for a cookie that the server reads.
constexpr std::size_t client_value_offset = 4;
// `inINITPacket_GetCookie` indexes the data directly: the client value takes bytes 4 to 7 and the
// flags byte 9, so the view has to hold at least ten bytes.
constexpr std::size_t flags_offset = 9;
constexpr std::uint8_t asks_for_ciphers = 0x01;

/// The name and three parameters.
constexpr std::size_t shortest_clientinitiv = 4;

} // namespace

// Versions are compared before any step is run. A client that is too old learns of it only in
// answer to its first step; its later steps are dropped without a word, like those of an unknown
// kind.
void Server_Packet_Handler::inINITPacket(const IncomingINITPacket& request) {
    const Init_Step step = request.getCommand();
    if (request.getVersion() < oldest_version) {
        if (step != Init_Step::get_cookie) return;
        const Error refusal = Error::client_version_outdated_please_update;
        return addOutINITPacket(OutgoingINITPacket::error(Init_Step::set_cookie, refusal.code()), request.origin());
    }
    switch (step) {
        case Init_Step::get_cookie: return inINITPacket_GetCookie(request);
        case Init_Step::get_puzzle: return inINITPacket_GetPuzzle(request);
        case Init_Step::solve_puzzle: return inINITPacket_SolvedPuzzle(request);
        default: return;
    }
}

// The cookie is computed from the current slot, the peer's address and the client's own value, so
// nothing has to be stored for `inINITPacket_GetPuzzle` to check it later.
void Server_Packet_Handler::inINITPacket_GetCookie(const IncomingINITPacket& request) {
    const Byte_View data = request.get_get_cookie_data();
    const auto value = load_big_endian<std::uint32_t>(&data[client_value_offset]);
    const AddressCookieGenerator& cookies = m_packet_limiter.cookies();
    AddressCookie cookie;
    if (cookies.makeCookie(cookies.currentSlot(), *request.getPeerAddr().data(), value, cookie)) return;

    Bytes answer = to_bytes(cookie.bytes);
    // A flags byte of 0x03 has the bit set and gets the cipher offer; one of 0x02 gets the cookie
    // alone.
    if (data[flags_offset] & asks_for_ciphers) {
        Byte_Writer(answer).byte(init::cipher_offer_marker).big_endian(m_key_agreement.allowed_ciphers());
    }
    addOutINITPacket({Role::server, Init_Step::set_cookie, answer}, request.origin());
}

// The returned cookie carries its slot and value, from which the expected one is computed again
// with the address that this packet came from. A cookie that was made for another address
// therefore does not match, and gets no answer.
void Server_Packet_Handler::inINITPacket_GetPuzzle(const IncomingINITPacket& request) {
    const AddressCookie returned{Byte_Reader(request.getCookie()).array<AddressCookie::size>()};
    const sockaddr& peer = *request.getPeerAddr().data();
    AddressCookie expected;
    if (m_packet_limiter.cookies().makeCookie(returned.slot(), peer, returned.value(), expected)) return;
    if (returned == expected) send_puzzle(Init_Step::set_puzzle, request.origin());
}

// Serves both a first puzzle and the replacement for an outdated one, so each of them counts as a
// request with the limiter. A peer that is refused there never gets as far as fetching a puzzle.
void Server_Packet_Handler::send_puzzle(Init_Step step, const Packet_Origin& route) {
    PuzzleData puzzle;
    if (!m_packet_limiter.allowRequest(route.peer) || !m_packet_limiter.getCurrentPuzzle(puzzle, route.peer)) return;
    addOutINITPacket({Role::server, step, puzzle.bytes()}, route);
}

// The solution is checked before the connect data is parsed, so a peer that has not done the work
// costs no parsing.
void Server_Packet_Handler::inINITPacket_SolvedPuzzle(const IncomingINITPacket& request) {
    const Packet_Origin& route = request.origin();
    switch (m_packet_limiter.checkPuzzleSolution(request.step_data(), route.peer)) {
        case PacketLimiter::Verdict::ignore: return;
        case PacketLimiter::Verdict::outdated: return send_puzzle(Init_Step::set_harder_puzzle, route);
        case PacketLimiter::Verdict::valid: break;
    }
    const ParameterParser command(text_of(request.getConnectData()));
    if (command.getParamCount() < shortest_clientinitiv || command.command_name() != "clientinitiv") return;
    // Registered before the pending limiter is asked, so attempts that it turns down count too,
    // while malformed commands have already been dropped.
    m_packet_limiter.registerConnectionAttempt(route.peer);
    if (m_pending_limiter.allowNewConnection(route.peer, route.socket_id, m_ServerID)) open_connection(route, command);
}

void Server_Packet_Handler::open_connection(const Packet_Origin& route, const ParameterParser& clientinitiv) {
    const auto connection = std::make_shared<Connection>(Role::server, route, m_clock);
    // The `clientinitiv` came inside an INIT packet and not as a COMMAND packet, so the numbering
    // of commands is set by hand, before the table gets the connection.
    connection->setLastPacketIDManualy(Packet_Type::COMMAND, 0);
    if (!m_endpoints.open(connection)) return;

    std::string answer;
    // An error here comes after the table has taken the connection, so it has to be removed again;
    // the client gets no answer.
    if (m_key_agreement.begin(*connection, clientinitiv, answer)) return removeConnection(*connection);
    addOutPacket_con(*connection, OutgoingCommandPacket(Role::server, answer, route.peer));
}

} // namespace com::zentravox::server::net
