#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.hpp"

// Data channels and their establishment (RFC 8831 and RFC 8832).

namespace com::zentravox::server::webrtc {

/// An SCTP payload protocol identifier.
enum class Payload_Protocol : std::uint32_t { control = 50, string = 51, binary = 53 };

inline constexpr std::array<std::uint8_t, 1> data_channel_ack{2};

/// A DATA_CHANNEL_OPEN. It views the message.
struct Data_Channel_Open {
    std::string_view label;
    std::string_view protocol;

    /// Nothing for any other message, and for a channel that would not be reliable and ordered.
    static std::optional<Data_Channel_Open> parse(Byte_View message) {
        constexpr std::uint8_t open = 3;
        constexpr std::uint8_t reliable_and_ordered = 0;
        constexpr std::size_t priority_and_reliability_size = 6;

        Byte_Reader reader(message);
        if (reader.byte() != open || reader.byte() != reliable_and_ordered) return std::nullopt;
        reader.skip(priority_and_reliability_size);
        const auto label_size = reader.big_endian<std::uint16_t>();
        const auto protocol_size = reader.big_endian<std::uint16_t>();
        const Data_Channel_Open request{text_of(reader.take(label_size)), text_of(reader.take(protocol_size))};
        return reader.ok() && reader.at_end() ? std::optional(request) : std::nullopt;
    }
};

} // namespace com::zentravox::server::webrtc
