#pragma once

#include <cstdint>
#include <set>

namespace com::zentravox::bench {

/// The datagrams that the system has dropped, since they were opened, at the UDP sockets of these local ports
/// because their receive buffers were full.
std::uint64_t datagrams_dropped_at(const std::set<std::uint16_t>& ports);

} // namespace com::zentravox::bench
