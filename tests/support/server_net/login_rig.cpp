/*
 * Takes clients through the server's login in memory: while `live` is off, what the server sends
 * is recorded, and pump() carries datagrams both ways until the server falls silent. connect(),
 * agree_on_keys() and log_in() build on one another, each leaving a client one stage further.
 * ask(), get_cookie(), get_puzzle() and solve() instead make the opening exchange by hand, one
 * packet at a time.
 */
#include "support/server_net/login_rig.hpp"

#include <stdexcept>

#include "common/commands/parameter_builder.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/rsa_puzzle.hpp"
#include "server/keys/server_keys.hpp"

namespace com::zentravox::test {

namespace certificates = zentravox3::certificates;

namespace {

ZV_Endpoint_Both server_address() {
    return endpoint("192.0.2.1", 9987);
}

Bytes decoded(const ParameterParser& command, std::string_view name) {
    // value() throws if there is no decoded result, so a bad field stops the test here.
    return Crypt::decodeBase64(command.getParamValue(name), 4096).value();
}

} // namespace

// Unless live, the datagram is copied into the record together with the peer it was meant for.
void Recording_Udp_Server::sendData(Byte_Span datagram, const Packet_Origin& route) {
    live ? UDPServer::sendData(datagram, route) : add({to_bytes(datagram), route.peer});
}

// Batches follow the same switch as single datagrams, so neither kind slips past the record.
void Recording_Udp_Server::send_batch(std::span<const Routed_Datagram> datagrams) {
    live ? UDPServer::send_batch(datagrams) : Transmission::send_batch(datagrams);
}

Rig_Client::Rig_Client(const ZV_Endpoint_Both& address, const Clock& clock)
    : Engine_Side(Role::client, address, 1, clock) {
    engine.createConnection(server_address(), nullptr);
    connection = engine.connection();
    // Runs while a datagram from the server is being received. It keeps the server's offer, from
    // which clientek() and use_keys() later read their fields, so both need a connection on which
    // this command has arrived.
    sink.on_command = [this](const IncomingCommandPacket& command) {
        if (!command.getCommandData_string_view().starts_with("initiv")) return;
        offer.setParameters(command.getCommandData_string_view());
        engine.set_init_done();
        connection->set_command_encryption_ready(command.number_after());
    };
}

// Makes a new key pair and signs its public key followed by the server's beta, which ties the
// proof to this offer. The private key stays in m_private_key for use_keys(); another call
// replaces it.
std::string Rig_Client::clientek(KeyManager& identity) {
    certificates::Public_Key ek;
    certificates::Ed25519::create_keypair(ek, m_private_key);
    Bytes message;
    Byte_Writer(message).bytes(ek.key).bytes(decoded(offer, "beta"));
    return ParameterBuilder("clientek")
        .add("ek", Crypt::encodeBase64(ek.key))
        .add("proof", Crypt::encodeBase64(identity.sign(message.data(), message.size())))
        .getResult();
}

// Takes the server's public key from the certificate chain in "l", read from the root key on, and
// joins it with the private key that clientek() made. clientek() must therefore have run before.
void Rig_Client::use_keys() {
    const Bytes chain = decoded(offer, "l");
    certificates::ErrorCode error;
    const certificates::Certificate_Data server(certificates::get_zentravox_root_key(), chain.data(),
                                                static_cast<unsigned>(chain.size()), {}, {}, error);
    zentravox3::ed25519::Shared_Secret_t secret;
    certificates::Ed25519::calc_shared_secret(secret, server.get_public_key(), m_private_key);
    connection->set_encryption_type(Shared_Secret_Type::ed25519);
    // Alpha goes in at 0 and beta at alpha.size(), right behind it.
    connection->setIV(bytes_of(alpha), 0);
    connection->setIV(decoded(offer, "beta"), alpha.size());
    connection->setSharedSecretData_ed25519(secret, offer.getParamValue("omega"));
}

Login_Rig::Login_Rig(server::net::Datagram_Filter_Factory web_clients) : udp(1, nullptr, nullptr, web_clients) {
    owner.web_clients = web_clients != nullptr;
    server.set_managers(server_identity, server::keys::server_certificate());
    // Both are needed, because connect() offers only AES_256 with x25519 and only AES_128 without.
    server.set_encryption_ciphers(cipher_bit(Protocol_Encryption_Cipher::AES_128) |
                                  cipher_bit(Protocol_Encryption_Cipher::AES_256));
    // start() returns something that tests true when it fails.
    if (server.start(owner)) throw std::runtime_error("no port");
}

// The three low bytes of the counter become the last three parts of the address: call 258 gives 0,
// 1 and 2. Addresses repeat only after 2^24 calls.
ZV_Endpoint_Both Login_Rig::new_address() {
    const int number = ++m_addresses;
    return endpoint(concat("10.", number >> 16 & 255, ".", number >> 8 & 255, ".", number & 255), 5000);
}

void Login_Rig::receive(Bytes datagram, const ZV_Endpoint_Both& from) {
    server.inPacket(IncomingPacket(Role::server, std::move(datagram), {.peer = from, .socket = socket}));
}

std::optional<IncomingPacket> Login_Rig::ask(Init_Step step, Byte_View data, const ZV_Endpoint_Both& from) {
    // Empties the record, so that an answer found below belongs to this request. It also discards
    // whatever was still waiting for delivery to other clients.
    udp.take();
    receive(to_bytes(OutgoingINITPacket(Role::client, step, data).getPacketData()), from);
    auto answers = udp.take();
    // Silence is a valid outcome and gives nothing; of several answers only the first is returned.
    if (answers.empty()) return std::nullopt;
    return IncomingPacket(Role::client, std::move(answers.front().bytes));
}

Bytes Login_Rig::get_cookie(const ZV_Endpoint_Both& from) {
    const IncomingINITPacket answer(ask(Init_Step::get_cookie, Bytes(init::cookie_request_size), from).value());
    return to_bytes(answer.getCookie());
}

Bytes Login_Rig::get_puzzle(const ZV_Endpoint_Both& from) {
    // Without a cookie get_cookie() throws, but silence at this second step gives empty bytes,
    // which a test can check for.
    const auto answer = ask(Init_Step::get_puzzle, get_cookie(from), from);
    return answer ? to_bytes(IncomingINITPacket(*answer).getPuzzle()) : Bytes();
}

// Reads x and n, of puzzle_number_size bytes each, and then a big-endian 32-bit number. The reply
// repeats the whole puzzle unchanged, followed by the solution y and the connect text.
Bytes Login_Rig::solve(Byte_View puzzle, std::string_view connect_text) {
    Byte_Reader fields(puzzle);
    const Byte_View x = fields.take(init::puzzle_number_size);
    const Byte_View n = fields.take(init::puzzle_number_size);
    std::array<std::uint8_t, init::puzzle_number_size> y{};
    rsa_puzzle_solve_puzzle(x, n, static_cast<int>(fields.big_endian<std::uint32_t>()), y);
    Bytes data;
    Byte_Writer(data).bytes(puzzle).bytes(y).bytes(bytes_of(connect_text));
    return data;
}

// Every client of the rig sends the same identity and the same alpha. use_keys() puts that alpha
// into the IV, so the two must stay alike.
std::string Login_Rig::connect_text() const {
    return ParameterBuilder("clientinitiv")
        .add("alpha", Crypt::encodeBase64(bytes_of(Rig_Client::alpha)))
        .add("omega", client_identity.getPublicKey())
        .add("ot", 1)
        .getResult();
}

Rig_Client& Login_Rig::connect(std::optional<ZV_Endpoint_Both> address, bool x25519) {
    using enum Protocol_Encryption_Cipher;
    Rig_Client& client = clients.emplace_back(address ? *address : new_address(), clock);
    client.engine.start_new_connection(connect_text(), 1, {x25519 ? AES_256 : AES_128}, x25519);
    pump();
    // Drops the commands that came with the connection, so a test sees just what follows. The
    // offer is not lost, since the client has its own copy.
    client.sink.commands.take();
    return client;
}

Rig_Client& Login_Rig::agree_on_keys(std::optional<ZV_Endpoint_Both> address) {
    Rig_Client& client = connect(address);
    // The order matters: clientek() makes the private key that use_keys() needs, and pump() comes
    // last, so that the server's reaction meets a client that already holds the new keys.
    client.send(client.clientek(client_identity));
    client.use_keys();
    pump();
    return client;
}

Rig_Client& Login_Rig::log_in(std::uint16_t client_id, std::optional<ZV_Endpoint_Both> address) {
    Rig_Client& client = agree_on_keys(address);
    const auto login = send_clientinit(client);
    // acceptConnection() tests true on failure, so a missing login and a refused one both end
    // here.
    if (!login || login->acceptConnection(client_id, {true, true})) throw std::runtime_error("no login");
    login->finish({});
    // The client's engine is told directly, with the same id that the server was given. Anything
    // the server has sent since the last pump() still waits in the record.
    client.engine.acceptConnection(server_address(), client_id, client.connection.get(), true, true);
    return client;
}

// Null if the command led to no login at the owner. The queue is emptied, so a later call cannot
// return an old login.
Fake_Owner::Login Login_Rig::send_clientinit(Rig_Client& client) {
    send(client, "clientinit client_nickname=Ada");
    const auto logins = owner.logins.take();
    return logins.empty() ? nullptr : logins.front();
}

void Login_Rig::send(Rig_Client& client, std::string_view command) {
    client.send(command);
    pump();
}

std::shared_ptr<Connection> Login_Rig::connection_at(const ZV_Endpoint_Both& address) {
    return server.getConnectionSoftly(0, address);
}

void Login_Rig::pump() {
    // Each round clears the flag, and only a datagram from the server sets it again. One more
    // round then collects what the clients replied, and the loop ends after a round in which the
    // server sent nothing.
    for (bool busy = true; std::exchange(busy, false);) {
        for (Rig_Client& client : clients) {
            for (auto& datagram : client.sent.take()) receive(std::move(datagram.bytes), client.address);
        }
        for (const auto& datagram : udp.take()) {
            busy = true;
            for (Rig_Client& client : clients) {
                // A datagram for an address that no client has is dropped, and clients that share
                // an address each get it.
                if (client.address == datagram.to) client.receive(datagram.bytes, server_address());
            }
        }
    }
}

// The clock moves first, so the server's timer already sees the new time. A long step is still a
// single timer event, not one for each interval within it.
void Login_Rig::tick(std::chrono::milliseconds time) {
    clock.advance(time);
    server.onTimerEvent(steady_milliseconds(clock));
}

// Fires the limiter's timer alone: the clock stands still, and a count of zero or less does
// nothing.
void Login_Rig::tick_limiter(int ticks) {
    for (; ticks > 0; --ticks) limiter.onTimerEvent(0);
}

} // namespace com::zentravox::test
