#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.hpp"
#include "base/role.hpp"
#include "common/packet/wire_format.hpp"

// What follows the header of a voice or whisper packet. Brackets stand for what a flag or the type switches on.
//
//   client to server:  voice packet ID (2)              codec (1)  [frames (1)]  [targets]  data  [latency (1)]
//   server to client:  voice packet ID (2)  talker (2)  codec (1)  [frames (1)]             data  [latency (1)]

namespace com::zentravox {

inline constexpr std::uint8_t no_latency_deviation = 255;

/// What a voice packet says, apart from whom it goes to.
struct Voice_Content {
    Byte_View data;                    ///< Frames of equal size. None at all ends a transmission.
    std::uint16_t voice_packet_id = 0; ///< The talker's running number of the first frame.
    std::uint8_t codec = 0;
    std::uint32_t codec_version = 0; ///< Travels only with a codec that has one.
    std::uint32_t frames = 1;
    bool unencrypted = false;
    std::uint8_t latency_deviation = no_latency_deviation;
};

/// The targets of a whisper, named by a rule instead of lists.
struct Whisper_Group {
    std::uint8_t type = 0;        ///< A GroupWhisperType.
    std::uint8_t target_mode = 0; ///< A GroupWhisperTargetMode.
    std::uint64_t target_id = 0;
};

bool hasVoiceCodecVersion(std::uint8_t codec);

std::string_view getPrintableGroupWhisperType(std::uint8_t type);
std::string_view getPrintableGroupWhisperTargetMode(std::uint8_t mode);

/// Finds the fields of a voice or whisper datagram, whose packet header must be there.
class Voice_Layout {
public:
    static constexpr std::size_t talker_offset = 13;
    static constexpr std::size_t codec_offset = 15;
    static constexpr std::size_t fixed_header_size = 16;
    static constexpr std::size_t list_counts_size = 2;
    static constexpr std::size_t group_targets_size = 10;

    /// The frame byte of a codec with a version: the version above the number of frames.
    static constexpr unsigned version_shift = 3;
    static constexpr std::uint8_t versioned_frames_mask = 0x07;

    Voice_Layout(Byte_View datagram, Role sender) : m_datagram(datagram), m_sender(sender) {}

    /// Whether the voice header and the latency byte are there. All that follows may be asked only then.
    bool holds_voice_header() const { return m_datagram.size() >= voice_header_size() + trailer_size(); }

    /// Whether the whisper targets are there too. It reads the payload, so it must come after decryption.
    bool holds_targets() const;

    /// Whether the packet is whole, and its codec, number of frames and size agree.
    bool is_plausible() const;

    std::uint8_t codec() const;
    std::uint32_t frames() const;
    std::uint32_t codec_version() const;
    std::uint8_t latency_deviation() const;

    std::size_t voice_header_size() const { return fixed_header_size + (has(Packet_Flag::frame_byte) ? 1 : 0); }

    /// These need holds_targets().
    Byte_View targets() const { return m_datagram.subspan(voice_header_size(), targets_size()); }
    std::size_t data_offset() const { return voice_header_size() + targets_size(); }
    Byte_View data() const { return m_datagram.first(m_datagram.size() - trailer_size()).subspan(data_offset()); }

private:
    std::uint8_t type_byte() const { return m_datagram[wire::type_offset(m_sender)]; }
    bool has(Packet_Flag flag) const { return (type_byte() & static_cast<std::uint8_t>(flag)) != 0; }
    std::size_t trailer_size() const { return has(Packet_Flag::latency_byte) ? 1 : 0; }
    std::size_t targets_size() const;

    Byte_View m_datagram;
    Role m_sender;
};

} // namespace com::zentravox
