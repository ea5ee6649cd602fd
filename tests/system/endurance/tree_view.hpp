#pragma once

#include <cstdint>
#include <string>

// A virtual server's channels and clients as a text, so that a mirror can be compared with the original. A part that
// goes away while it is being read throws.

namespace com::zentravox::test {

std::string tree_of_server(std::uint64_t server);

/// Equal to the server's once the handler has subscribed to all channels and nothing is under way.
std::string tree_of_handler(std::uint64_t handler);

} // namespace com::zentravox::test
