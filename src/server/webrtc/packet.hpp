#pragma once

#include <cstddef>

#include "base/bytes.hpp"

namespace com::zentravox::server::webrtc {

/// One datagram of the web transport.
using Packet = Bytes;

/// What an Ethernet frame carries above IPv4 and UDP.
inline constexpr std::size_t largest_datagram = 1472;

/// STUN and RTCP align their fields to words of four bytes.
inline constexpr std::size_t word_size = 4;

constexpr std::size_t padding_to_word(std::size_t length) {
    return (word_size - length % word_size) % word_size;
}

constexpr std::size_t padded_to_word(std::size_t length) {
    return length + padding_to_word(length);
}

} // namespace com::zentravox::server::webrtc
