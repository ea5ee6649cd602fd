/*
 * Sums the kernel's drop counters for IPv4 UDP sockets whose local port is in the given set. If
 * the table cannot be opened, the result is 0.
 */
#include "support/socket_drops.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace com::zentravox::bench {

// From /proc/net/udp, whose last column counts them.
std::uint64_t datagrams_dropped_at(const std::set<std::uint16_t>& ports) {
    std::ifstream table("/proc/net/udp");
    std::uint64_t total = 0;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, user, timeout, inode, references, pointer;
        std::uint64_t drops = 0;
        // The heading row fails here, because its thirteenth word is not a number.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> user >> timeout >>
              inode >> references >> pointer >> drops)) {
            continue;
        }
        const auto colon = local.find(':');
        if (colon == local.npos) continue;
        // The port is in hexadecimal after the colon: "0100007F:1F90" means port 8080.
        if (ports.contains(static_cast<std::uint16_t>(std::stoul(local.substr(colon + 1), nullptr, 16)))) {
            total += drops;
        }
    }
    return total;
}

} // namespace com::zentravox::bench
