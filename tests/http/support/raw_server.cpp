/*
 * Drives a Python child process by lines: a command goes out with its argument in hex, and one
 * line in hex comes back when the step is done.
 */
#include "http/support/raw_server.hpp"

#include <boost/algorithm/hex.hpp>
#include <stdexcept>

#include "support/paths.hpp"

namespace com::zentravox::test {

// The script's first line is its port, so m_process must be declared before m_port.
Raw_Server::Raw_Server()
    : m_process({python(), "-B", source_folder() / "tests/http/support/raw_server.py"}),
      m_port(static_cast<std::uint16_t>(std::stoi(m_process.read_line().value()))) {}

std::string Raw_Server::answer(std::string_view reply) {
    std::string request = next_request();
    send(reply);
    return request;
}

std::string Raw_Server::tell(const std::string& command, std::string_view argument) {
    // Hex keeps line ends and null bytes out of the framing: sending "a\n" writes "send 610A".
    m_process.write(command + ' ' + boost::algorithm::hex(std::string(argument)) + '\n');
    const auto line = m_process.read_line();
    if (!line) throw std::runtime_error("The server could not do this: " + command);
    return boost::algorithm::unhex(*line);
}

std::string ok_reply(const std::string& body, const std::string& header_lines) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + header_lines + "\r\n" + body;
}

} // namespace com::zentravox::test
