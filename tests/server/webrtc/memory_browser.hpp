#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/rig/server_rig.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::test {

namespace webrtc = server::webrtc;

/// A virtual server with a web-client server whose socket is a table of queues. All runs on the test's thread.
class Web_Rig : public Server_Rig {
public:
    /// What moves the timers of SCTP.
    enum class Sctp_Time { real, clock };

    explicit Web_Rig(std::size_t login_places = webrtc::Login_Quota::most_places, Sctp_Time sctp_time = Sctp_Time::real,
                     std::size_t lingering_places = webrtc::Server::most_lingering_sessions);
    ~Web_Rig() override;

    /// Runs the strands and the virtual server until they have nothing to do.
    void settle();

    /// Moves the clock, runs the timers of SCTP that are due, and has idle sessions closed.
    void pass(Clock::duration time);

    const std::shared_ptr<webrtc::Protocol_Stacks> stacks;
    boost::asio::io_context io;
    std::map<std::uint16_t, std::deque<webrtc::Packet>> sent; ///< By the port that they go to.
    std::shared_ptr<webrtc::Server> web_server;
};

/// A WebRTC connection that does what a test says, also what no browser would.
class Memory_Browser {
public:
    explicit Memory_Browser(Web_Rig& rig, const std::string& address = "203.0.113.1");
    /// A new connection from the endpoint of another, which a browser may be given again once that one is gone.
    Memory_Browser(Web_Rig& rig, const Packet_Origin& origin);

    /// Sends a connectivity check with the ICE credentials of a login. True if it has succeeded.
    bool check(const ParameterParser& credentials);

    /// Shakes hands and opens the data channel.
    void connect();

    /// Shakes hands, and begins the association.
    void shake_hands();

    /// Asks for the data channel, and carries packets both ways until none is left.
    void open_channel();

    /// Begins a handshake, and tells whether the server has answered.
    bool is_greeted();
    /// Takes one step of the handshake, and leaves the server's strands alone. Answers what the library answers.
    int step();

    void send(std::string_view text, webrtc::Payload_Protocol protocol = webrtc::Payload_Protocol::string,
              std::uint16_t stream = 0);
    bool send_datagram(Byte_View datagram);
    void send_media(webrtc::Packet packet);

    /// Takes what the server has sent, and sends what waits here.
    void exchange();

    /// Carries packets both ways until the condition holds. Throws if it never does.
    void run_until(const std::function<bool()>& condition);

    /// Waits for the next message that holds this text, and drops those before it.
    std::string await(std::string_view text = {});
    void await_close() {
        run_until([this] { return is_closed; });
    }

    const Packet_Origin origin;
    std::size_t hello_piece = 0; ///< If not 0, hellos go in two pieces, the first with so many bytes of the body.
    std::function<bool(Byte_View packet)> loses; ///< If set, the SCTP packets of the server that it names are lost.
    std::deque<std::string> texts;
    std::vector<std::uint16_t> acknowledged_channels;
    std::vector<webrtc::Packet> media; ///< RTP in the clear, RTCP as it came.
    webrtc::Packet last_sent;
    std::vector<webrtc::Packet> hellos; ///< Each ClientHello that it has sent, whole.
    std::size_t largest_received = 0;
    bool is_closed = false;

private:
    int receive_record(Byte_Span buffer);
    void start_srtp();

    Web_Rig& m_rig;
    webrtc::Random m_random{{}};
    mbedtls_tls_prf_types m_prf{};
    Bytes m_master_secret;
    Bytes m_randoms;
    webrtc::Mbedtls_Object<mbedtls_ssl_config, mbedtls_ssl_config_init, mbedtls_ssl_config_free> m_configuration;
    webrtc::Mbedtls_Object<mbedtls_ssl_context, mbedtls_ssl_init, mbedtls_ssl_free> m_ssl;
    std::optional<webrtc::Sctp_Association> m_sctp;
    std::optional<webrtc::Strp_State> m_srtp;
};

/// @name Records of a ClientHello, as a test makes them
/// @{
/// The hello in two records, the first with so many bytes of the message's body.
std::pair<Bytes, Bytes> in_pieces(Byte_View hello, std::size_t size);

/// The hello with other record and message numbers and another cookie.
Bytes respelt(Byte_View hello, std::uint8_t record_number, std::uint8_t message_number, Byte_View cookie);
/// @}

/// The browser's side of the login exchange, whose parts a test may spoil before `message`.
struct Browser_Login {
    explicit Browser_Login(const std::string& serverhello);

    std::string message() const;
    ParameterParser credentials_of(const std::string& serverlogin) const;

    const webrtc::Cryptlib cryptlib;
    const webrtc::p256::Key_Pair identity = webrtc::p256::generate_key_pair(cryptlib);
    const Bytes iv = Bytes(16, 0xff);
    Bytes server_iv;
    Bytes ephemeral_point;
    webrtc::p256::Number key;
    std::size_t credentials_size = 256; ///< Reached with blanks, or by cutting.
};

} // namespace com::zentravox::test
