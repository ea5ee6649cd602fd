#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/process.hpp"

namespace com::zentravox::test {

/// A server in Python that the test moves step by step. It talks to the connection that it accepted last.
///
/// Each step waits until it is done, and throws if the client never lets it be.
class Raw_Server {
public:
    Raw_Server();

    std::uint16_t port() const { return m_port; }
    std::string authority() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path = "/") const { return "http://" + authority() + path; }

    void accept() { tell("accept"); }
    /// Shakes hands with the key and certificate of a PEM file, and returns the name that the client asked for.
    std::string start_tls(const std::filesystem::path& identity) { return tell("start_tls", identity.string()); }

    std::string next_head() { return tell("next_head"); }
    /// With its body.
    std::string next_request() { return tell("next_request"); }
    /// What comes until the client closes; over TLS "no close notification" if it just hangs up.
    std::string read_to_end() { return tell("read_to_end"); }

    void send(std::string_view bytes) { tell("send", bytes); }
    void send_close_notification() { tell("send_close_notification"); }
    void close() { tell("close"); }

    /// Reads a request, answers it, and returns it.
    std::string answer(std::string_view reply);

private:
    std::string tell(const std::string& command, std::string_view argument = {});

    Process m_process;
    const std::uint16_t m_port;
};

/// A reply of status 200 with the body's length. Each further header line brings its own line end.
std::string ok_reply(const std::string& body, const std::string& header_lines = {});

} // namespace com::zentravox::test
