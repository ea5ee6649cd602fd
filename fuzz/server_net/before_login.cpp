// All that a stranger can do to a server, as a script: each line is a letter and its argument. The letters get past
// what no fuzzer could guess. Whatever happens, nothing reaches the sink, and no connection outlasts its time.

#include <cstdlib>

#include "support/server_net/login_rig.hpp"

using namespace com::zentravox;
using namespace std::chrono_literals;

namespace {

// Keeps the address that datagrams come from and the client that commands go through. The rig
// outlives it and holds the client.
class Stranger {
public:
    explicit Stranger(test::Login_Rig& rig) : m_rig(rig), m_address(rig.new_address()) {}

    // The letters d, p, s and c use the argument's bytes, but t only its length: "tabc" lets 1.5
    // seconds pass.
    void act(char letter, std::string_view argument) {
        switch (letter) {
            case 'd': return m_rig.receive(to_bytes(bytes_of(argument)), m_address);
            case 'p': return send_under_public_key(to_bytes(bytes_of(argument)));
            case 's': return hand_in_solution(argument);
            case 'e': return follow(m_rig.connect());
            case 'x': return follow(m_rig.connect({}, true));
            case 'k': return follow(m_rig.agree_on_keys());
            // Does nothing without a client or with 3 bytes or less.
            case 'c': return m_client && argument.size() > 3 ? m_rig.send(*m_client, argument) : void();
            case 'r': return refuse_logins();
            case 't': return m_rig.tick(argument.size() * 500ms);
            default: return;
        }
    }

private:
    // From here on d and p send from the client's address, and c through the client.
    void follow(test::Rig_Client& client) {
        m_client = &client;
        m_address = client.address;
    }

    /// The datagram starts after its tag.
    void send_under_public_key(Bytes datagram) {
        // The zeros hold the tag's place until the datagram is sealed.
        datagram.insert(datagram.begin(), wire::tag_size, 0);
        const auto connection = m_rig.connection_at(m_address);
        if (!connection || datagram.size() < wire::header_size(Role::client)) return;
        const auto cipher = connection->get_protocol_encryption_cipher();
        packet::seal(datagram, Role::client, packet::Key_And_Nonce::pre_exchange(cipher));
        m_rig.receive(std::move(datagram), m_address);
    }

    void hand_in_solution(std::string_view connect_text) {
        // The puzzle is fetched and answered from one new address. m_client stays, so a later c
        // still speaks for the earlier client.
        m_address = m_rig.new_address();
        m_rig.ask(Init_Step::solve_puzzle, m_rig.solve(m_rig.get_puzzle(m_address), connect_text), m_address);
    }

    void refuse_logins() {
        for (const auto& login : m_rig.owner.logins.take()) login->finish({Error::invalid_parameter});
    }

    test::Login_Rig& m_rig;
    ZV_Endpoint_Both m_address;
    test::Rig_Client* m_client = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Few enough that the puzzles stay easy.
    constexpr int longest_script = 16;
    // Shared by all inputs of the process, so what one leaves behind would reach the next; hence
    // the clearing at the end.
    static test::Login_Rig rig;

    Stranger stranger(rig);
    std::string_view script = text_of({data, size});
    for (int lines = 0; lines < longest_script && !script.empty(); ++lines) {
        const std::string_view line = script.substr(0, script.find('\n'));
        if (!line.empty()) stranger.act(line.front(), line.substr(1));
        // The last line may lack its line break: for "ta", 3 would be too many, and 2 are removed.
        script.remove_prefix(std::min(line.size() + 1, script.size()));
    }

    rig.clients.clear();
    // With the clients gone, the time that passes here has to end what they left open before
    // pending is checked.
    rig.tick(11s);
    rig.tick_limiter(server::net::PacketLimiter::ticks_per_window);
    rig.udp.take();
    rig.sink.notices.take();
    rig.owner.logins.take();
    if (rig.owner.pending != 0 || !rig.sink.commands.take().empty() || !rig.sink.voices.take().empty()) std::abort();
    return 0;
}
