#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/net/connection.hpp"

// What the transport measures of the own connection, by the indices of the connection properties. Each type serves
// only some of them, and answers `invalid_parameter` for the rest.

namespace com::zentravox::client {

Error read_link_figure(const Connection& link, std::size_t index, std::uint64_t& value);
Error read_link_figure(const Connection& link, std::size_t index, double& value);
Error read_link_figure(const Connection& link, std::size_t index, std::string& value);

} // namespace com::zentravox::client
