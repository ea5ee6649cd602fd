#pragma once

#include <cstdint>
#include <vector>

namespace com::zentravox {

/// 0 is no channel or, as a parent, the top level.
using ChannelID = std::uint64_t;

/// 0 is no client.
using ClientID = std::uint16_t;

using ClientDBID = std::uint64_t;

template <typename Element>
using FastCountList = std::vector<Element>;

} // namespace com::zentravox
