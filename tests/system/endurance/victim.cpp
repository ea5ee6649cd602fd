// A process for a test to kill. Without an argument it is a server, and prints its port. Given a port it is a client
// that talks there, and prints its ID. It ends with its input.

#include <iostream>
#include <string>

#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

void live_as(unsigned number) {
    std::cout << number << std::endl;
    std::cin.get();
}

/// Standard output is taken.
void show_warnings(const char*, int level, const char*, std::uint64_t, const char*, const char* line) {
    if (level <= LogLevel_WARNING) std::cerr << std::string(line) + '\n';
}

void be_server() {
    const Server_Library library({.onUserLoggingMessageEvent = show_warnings});
    const Server server;
    live_as(server.port());
}

void be_client(unsigned port) {
    const Client_Library library({.onUserLoggingMessageEvent = show_warnings});
    User user("Vic", port);
    user.headset().say_tone(440);
    live_as(user.id());
}

} // namespace
} // namespace com::zentravox::test

int main(int argc, char** argv) {
    using namespace com::zentravox::test;
    argc > 1 ? be_client(static_cast<unsigned>(std::stoul(argv[1]))) : be_server();
}
