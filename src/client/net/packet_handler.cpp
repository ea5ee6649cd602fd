/*
 * Sets up a client's connection to its one server: `start_new_connection` sends the first INIT
 * step, `inINITPacket` answers each fitting reply with the next, and the timer resends or gives
 * up. `createConnection` has to come first, or there is nothing to start. `m_exchange` is used
 * only under `m_init_mutex`, and `end_connection` drops it along with the connection, so code that
 * finds an exchange uses `connection()` unchecked. The lock is handed from step to step and
 * released before a packet goes out or a failure is reported.
 */
#include "client/net/packet_handler.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "common/encryption/rsa_puzzle.hpp"

namespace com::zentravox {

namespace {

constexpr int server_socket_id = 1;
constexpr std::size_t largest_solution_data = 1094;
constexpr std::size_t largest_handshake_packet = 4096;

/// Against replays, a server that has taken a solution ignores the next from that port for up to this many
/// milliseconds.
constexpr std::uint64_t replay_guard_time = 4000;

// Picks the commands that may pass before the connection is accepted. Each name ends in a space,
// so that a longer command name with the same beginning does not match.
bool is_handshake_answer(const Connection& connection, const IncomingCommandPacket& packet) {
    const std::string_view text = packet.getCommandData_string_view();
    // The welcome is as long as the server's properties make it, and means nothing before the server has proven itself.
    if (text.starts_with("initserver ")) return connection.isCryptoInitComplete();

    constexpr std::array answers{"initivexpand2 ", "initivxalpha ", "error "};
    return packet.getPacketSize() <= largest_handshake_packet &&
           std::ranges::any_of(answers, [&](std::string_view answer) { return text.starts_with(answer); });
}

/// Appends the solution to a copy of the puzzle. The result is libtomcrypt's.
int solve(const IncomingINITPacket& reply, const std::stop_token& stop, Bytes& solved) {
    solved = to_bytes(reply.getPuzzle());
    // Makes room behind the puzzle, where the solver writes its result.
    solved.resize(init::solved_puzzle_size);
    Byte_Reader puzzle(reply.getPuzzle());
    const Byte_View x = puzzle.take(init::puzzle_number_size);
    const Byte_View n = puzzle.take(init::puzzle_number_size);
    // The solver takes an `int`, so a level such as 3000000000 is cut to 2147483647 rather than
    // turning negative.
    const auto level = std::min<std::uint32_t>(reply.puzzle_level(), std::numeric_limits<int>::max());
    return rsa_puzzle_solve_puzzle(x, n, static_cast<int>(level), Byte_Span(solved).subspan(init::puzzle_size), stop);
}

} // namespace

PacketHandler::PacketHandler(Transmission& transmission, SCBody& sink, std::uint64_t server_id, const Clock& clock)
    : PacketHandler_Base(Role::client, transmission, sink, server_id, clock) {
    // With any other clock no timer event is inserted here, and resends and time-outs depend on
    // someone calling `onTimerEvent`.
    if (&clock == &Clock::steady()) insertTimerEvent();
}

PacketHandler::~PacketHandler() {
    // Must happen here, as an event after this destructor would find this class's part of the
    // object gone.
    removeTimerEvent();
}

void PacketHandler::createConnection(const ZV_Endpoint_Both& server, std::shared_ptr<GenericSocketData> socket) {
    ZVX_ASSERT(server.type() == ZV_Endpoint_Both::VT_UDP, m_log.name);
    Packet_Origin route{.peer = server, .socket_id = server_socket_id, .socket = std::move(socket)};
    const Init_Lock lock(m_init_mutex);
    // A former connection and its exchange go under the same lock, so that an old exchange cannot
    // carry on over the new route.
    end_connection(nullptr);
    m_asked_for_x25519 = false;
    m_AcceptedConnection.insert(server_connection_key, std::make_shared<Connection>(m_role, std::move(route), m_clock));
}

void PacketHandler::removeConnection(std::uint16_t key) {
    const Init_Lock lock(m_init_mutex);
    if (key == server_connection_key) end_connection(nullptr);
}

void PacketHandler::removeConnection(Connection& connection) {
    const Init_Lock lock(m_init_mutex);
    end_connection(&connection);
}

// Needs the lock held. A null `only` means whichever connection is there; otherwise just that one
// is meant, so a late removal leaves a newer connection and its exchange alone.
void PacketHandler::end_connection(const Connection* only) {
    const auto connection = m_AcceptedConnection.erase(server_connection_key, only);
    if (!connection) return;
    connection->set_dead();
    // Destroying the exchange also requests a stop, which ends a puzzle being solved without the
    // lock.
    m_exchange.reset();
}

Error PacketHandler::acceptConnection(const ZV_Endpoint_Both&, std::uint16_t client_id, Connection*,
                                      bool supports_latency_deviation, bool compression_capable) {
    const auto pending = connection();
    if (!pending) return Error::connection_lost;
    // The capabilities are set only once the connection has taken its client ID.
    if (auto error = pending->migratePendingToAccepted(client_id)) return error;
    if (supports_latency_deviation) pending->setDoesSupportVoiceLatencyDeviation();
    if (compression_capable) pending->setIsCompressionCapable();
    return Error::ok;
}

void PacketHandler::start_new_connection(std::string connect_text, std::uint32_t counter,
                                         const std::vector<Protocol_Encryption_Cipher>& ciphers, bool allow_x25519) {
    Init_Exchange::Request request{.connect_text = std::move(connect_text),
                                   .counter = counter,
                                   .timestamp = static_cast<std::uint32_t>(DateTimeHelper::getTimestamp(m_clock)),
                                   .ciphers = 0,
                                   .allow_x25519 = allow_x25519};
    for (const auto cipher : ciphers) request.ciphers |= cipher_bit(cipher);

    Init_Lock lock(m_init_mutex);
    const auto pending = connection();
    if (!pending) return;
    // The connect text is the client's first command but travels inside the INIT solution, so its
    // packet ID is used up here.
    pending->increaseNextPacketID(Packet_Type::COMMAND);
    request.solution_ignored_until = m_solution_ignored_until;
    m_exchange.emplace(std::move(request), steady_milliseconds(m_clock));
    send_to_server(std::move(lock), m_exchange->step());
}

bool PacketHandler::asked_for_x25519() const {
    const Init_Lock lock(m_init_mutex);
    return m_asked_for_x25519;
}

void PacketHandler::set_init_done() {
    const Init_Lock lock(m_init_mutex);
    m_exchange.reset();
}

void PacketHandler::onTimerEvent(std::uint64_t now) {
    PacketHandler_Base::onTimerEvent(now);

    Init_Lock lock(m_init_mutex);
    if (!m_exchange) return;
    // Comes before the resend, so that a step past its time is not sent again.
    if (m_exchange->has_timed_out(now)) return fail(std::move(lock), Error::failed_connection_initialization);
    if (auto step = m_exchange->take_resend(now)) send_to_server(std::move(lock), std::move(*step));
}

void PacketHandler::inINITPacket(const IncomingINITPacket& reply) {
    Init_Lock lock(m_init_mutex);
    // The order matters: without an exchange there may be no connection to compare with, and
    // `accept` changes the exchange, so a packet from another address must not reach it.
    if (!m_exchange || reply.getPeerAddr() != connection()->getRemoteEndpoint() || !m_exchange->accept(reply)) return;
    if (reply.isErrorPacket()) return fail(std::move(lock), Error::from_code(reply.getErrorCode()));

    switch (reply.getCommand()) {
        case Init_Step::set_cookie: return inINITPacket_SetCookie(std::move(lock), reply);
        case Init_Step::restart: return outINITPacket_getCookie(std::move(lock));
        default: return inINITPacket_SetPuzzle(std::move(lock), reply);
    }
}

void PacketHandler::outINITPacket_getCookie(Init_Lock lock) {
    packetSendInit(std::move(lock), m_exchange->create_getCookie_packet());
}

void PacketHandler::inINITPacket_SetCookie(Init_Lock lock, const IncomingINITPacket& reply) {
    m_log.info("server sent ciphers:", reply.get_encryption_ciphers());
    m_exchange->set_server_ciphers(reply.get_encryption_ciphers());
    if (!m_exchange->common_cipher()) return fail(std::move(lock), Error::negotiation_of_the_encryption_cipher_failed);
    packetSendInit(std::move(lock), {Role::client, Init_Step::get_puzzle, reply.getCookie()});
}

void PacketHandler::inINITPacket_SetPuzzle(Init_Lock lock, const IncomingINITPacket& reply) {
    // However hard the puzzle, the step's time-out ends the exchange, and that ends the work.
    const std::stop_token ended = m_exchange->ended();
    const CustomTiming stopwatch(true, m_clock);
    Bytes solved;
    // Solving can take long, and timer events and other calls need the lock meanwhile.
    lock.unlock();
    const int result = solve(reply, ended, solved);
    lock.lock();
    // The token belongs to the exchange that asked, so this holds even if `m_exchange` has been
    // replaced by a new one. Without a stop request, it is still the same exchange.
    if (ended.stop_requested()) return;

    // Done before the result is looked at, so that after a failure the former step is resent and a
    // new puzzle can be accepted.
    m_exchange->puzzle_done();
    if (result != 0) return m_log.error("Error solving puzzle ", result);
    send_solution(std::move(lock), std::move(solved), stopwatch);
}

void PacketHandler::send_solution(Init_Lock lock, Bytes solved_puzzle, const CustomTiming& stopwatch) {
    // Has a value: the cookie step fails the exchange if there is no common cipher, and `accept`
    // takes no new cookie during solving.
    const Protocol_Encryption_Cipher cipher = *m_exchange->common_cipher();
    connection()->set_protocol_encryption_cipher(cipher);
    m_log.info("Selected cipher:", cipher);

    const std::string text = m_exchange->connect_text(cipher);
    // The limit covers puzzle, solution and connect text together.
    if (solved_puzzle.size() + text.size() > largest_solution_data) {
        return m_log.error("COMMAND_SOLVE_PUZZLE data too large ", solved_puzzle.size(), " + ", text.size());
    }
    m_log.devel("Puzzle solve time: ", stopwatch.getElapsedTime());
    // Set before the packet leaves, so that it is in place when the server's answer is handled.
    m_asked_for_x25519 = m_exchange->asks_for_x25519(cipher);
    Byte_Writer(solved_puzzle).bytes(bytes_of(text));
    packetSendInit(std::move(lock), {Role::client, Init_Step::solve_puzzle, solved_puzzle});
}

void PacketHandler::packetSendInit(Init_Lock lock, OutgoingINITPacket step) {
    // The exchange keeps a copy for resending, and moves on before the packet goes out, so that
    // even a quick reply meets the new step.
    m_exchange->begin_step(step, steady_milliseconds(m_clock));
    send_to_server(std::move(lock), std::move(step));
}

void PacketHandler::send_to_server(Init_Lock lock, OutgoingINITPacket step) {
    if (step.getCommand() == Init_Step::solve_puzzle) {
        // Kept outside the exchange, because it also holds back the next one: after a solution at
        // 1000, the server may ignore others until 5000, so a new exchange's solution sent at 2000
        // times out only after 10000.
        m_solution_ignored_until = steady_milliseconds(m_clock) + replay_guard_time;
    }
    // Fetched before unlocking, since another thread may replace the connection from then on.
    const auto pending = connection();
    lock.unlock();
    addOutPacket_con(*pending, std::move(step));
}

void PacketHandler::fail(Init_Lock lock, Error status) {
    const auto pending = connection();
    // Reset before unlocking, so that a timer event or reply in between finds no exchange and the
    // failure is not reported twice.
    m_exchange.reset();
    lock.unlock();
    report_connect_failed(*pending, status);
    // Names the failed connection, as a new one may have been created while the lock was free.
    removeConnection(*pending);
}

void PacketHandler::handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                                IncomingCommandPacket packet) {
    // Any other command is dropped here without an answer.
    if (is_handshake_answer(*connection, packet)) deliver(*connection, std::move(packet));
}

} // namespace com::zentravox
