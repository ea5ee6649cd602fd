#include "system/rig/large_tree.hpp"

#include <mutex>
#include <set>
#include <string_view>

namespace com::zentravox::test {
namespace {

// What the library's packets from a server begin with: an 8-byte tag, the 16-bit packet ID, and the type in the low
// four bits of the next byte.
constexpr std::size_t header_size = 11;
constexpr std::size_t id_offset = 8;
constexpr std::size_t type_offset = 10;
constexpr unsigned type_mask = 0x0f;
constexpr unsigned command = 2;
constexpr unsigned command_low = 3;

/// The packets of a server's first command, the key agreement. They are protected with the key that all connections
/// share before they have agreed on their own, so those of two connections may well be the same bytes.
constexpr unsigned key_agreement_packets = 2;

struct Tally {
    std::mutex mutex;
    std::set<std::string, std::less<>> headers;
    unsigned commands = 0;
    unsigned resent = 0;
};

Tally& tally() {
    static Tally counted;
    return counted;
}

void count(char** data, unsigned* size) {
    if (*size < header_size) return;
    const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>((*data)[offset]); };
    const unsigned type = byte(type_offset) & type_mask;
    if (type != command && type != command_low) return;
    const unsigned id = byte(id_offset) << 8 | byte(id_offset + 1);
    Tally& counted = tally();
    const std::lock_guard lock(counted.mutex);
    ++counted.commands;
    if (type == command && id < key_agreement_packets) return;
    if (!counted.headers.emplace(*data, header_size).second) ++counted.resent;
}

} // namespace

void create_top_level_channels(Server& server, int count) {
    for (int i = 0; i < count; ++i) server.create_channel("Channel " + std::to_string(i));
}

void create_grid(Server& server, int tops, int children) {
    for (int top = 0; top < tops; ++top) {
        const std::uint64_t parent = server.create_channel("Area " + std::to_string(top));
        for (int child = 0; child < children; ++child) {
            server.create_channel("Room " + std::to_string(child), {}, parent);
        }
    }
}

void create_path(Server& server, int depth) {
    std::uint64_t parent = 0;
    for (int level = 0; level < depth; ++level) {
        parent = server.create_channel("Level " + std::to_string(level), {}, parent);
    }
}

ClientUIFunctions Resend_Count::callbacks(ClientUIFunctions table) {
    table.onIncomingPacketEvent = count;
    return table;
}

void Resend_Count::reset() {
    Tally& counted = tally();
    const std::lock_guard lock(counted.mutex);
    counted.headers.clear();
    counted.commands = 0;
    counted.resent = 0;
}

unsigned Resend_Count::commands() {
    Tally& counted = tally();
    const std::lock_guard lock(counted.mutex);
    return counted.commands;
}

unsigned Resend_Count::resent() {
    Tally& counted = tally();
    const std::lock_guard lock(counted.mutex);
    return counted.resent;
}

std::chrono::duration<double> join_together(std::deque<User>& users, const Destination& server) {
    const auto start = std::chrono::steady_clock::now();
    for (User& user : users) user.start_connecting(server);
    for (User& user : users) user.await("onConnectStatusChangeEvent", {STATUS_CONNECTION_ESTABLISHED});
    return std::chrono::steady_clock::now() - start;
}

} // namespace com::zentravox::test
