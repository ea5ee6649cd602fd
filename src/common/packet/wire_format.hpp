#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/role.hpp"

// The header of every datagram. All numbers are big-endian.
//
//   client to server:  tag (8)  packet ID (2)  client ID (2)  type and flags (1)
//   server to client:  tag (8)  packet ID (2)                 type and flags (1)

namespace com::zentravox {

enum class Packet_Type : std::uint8_t { VOICE, VOICE_WHISPER, COMMAND, COMMAND_LOW, PING, PONG, ACK, ACK_LOW, INIT1 };

inline constexpr std::size_t packet_type_count = 9;

/// The place of a type in a table by type.
constexpr std::size_t index_of(Packet_Type type) {
    return static_cast<std::size_t>(type);
}

/// Only commands are acknowledged, resent, compressed and split.
constexpr bool isResendingPacketType(Packet_Type type) {
    return type == Packet_Type::COMMAND || type == Packet_Type::COMMAND_LOW;
}

constexpr bool is_voice_packet_type(Packet_Type type) {
    return type == Packet_Type::VOICE || type == Packet_Type::VOICE_WHISPER;
}

std::string getPrintableType(Packet_Type type);

/// The high half of the type byte. What a bit means depends on the type.
enum class Packet_Flag : std::uint8_t {
    unencrypted = 0x80,

    compressed = 0x40,        ///< Commands; of a split one only the first fragment has it.
    from_client = 0x20,       ///< Commands.
    fragment_boundary = 0x10, ///< Commands: the first and the last fragment of a split one.

    latency_byte = 0x40,  ///< Voice.
    group_whisper = 0x20, ///< Voice.
    frame_byte = 0x10,    ///< Voice.

    init_error = 0x40,
};

/// The place of a packet in the sequence of its type and direction. Only the 16-bit ID travels; both sides count its
/// wraps as generations.
class Packet_Number {
public:
    /// The number before the first.
    constexpr Packet_Number() = default;
    constexpr Packet_Number(std::uint16_t id, std::int64_t generation) : m_value(generation * ids + id) {}

    constexpr std::uint16_t id() const { return static_cast<std::uint16_t>(m_value); }
    constexpr std::int64_t generation() const { return (m_value - id()) / ids; }

    /// How far `id` lies ahead of this number (behind it when negative), taking the shorter way round.
    constexpr int distance_to(std::uint16_t other_id) const { return static_cast<std::int16_t>(other_id - id()); }

    /// The number with the given ID that lies closest to this one.
    constexpr Packet_Number nearest(std::uint16_t other_id) const { return *this + distance_to(other_id); }

    constexpr Packet_Number operator+(std::int64_t steps) const {
        Packet_Number result;
        result.m_value = m_value + steps;
        return result;
    }

    constexpr std::int64_t operator-(Packet_Number other) const { return m_value - other.m_value; }
    constexpr Packet_Number& operator++() { return *this = *this + 1; }
    constexpr auto operator<=>(const Packet_Number&) const = default;

private:
    static constexpr std::int64_t ids = 0x10000;

    std::int64_t m_value = -1;
};

/// The largest datagram that a path is trusted to carry.
constexpr std::size_t get_packet_mtu(bool is_ipv6) {
    return is_ipv6 ? 1108 : 500;
}

/// A client has one connection, which it files under this key whatever client ID the server gives it.
inline constexpr std::uint16_t server_connection_key = 1;

namespace wire {

inline constexpr std::size_t tag_size = 8;
inline constexpr std::size_t packet_id_offset = 8;
inline constexpr std::size_t client_id_offset = 10;
inline constexpr std::size_t minimum_packet_size = 13;
inline constexpr std::uint8_t type_mask = 0x0f;

constexpr std::size_t header_size(Role sender) {
    return sender == Role::client ? 13 : 11;
}

constexpr std::size_t type_offset(Role sender) {
    return header_size(sender) - 1;
}

} // namespace wire

} // namespace com::zentravox
