#include "common/packet/voice_format.hpp"

#include <array>

#include <zentravox/types.h>

namespace com::zentravox {

namespace {

constexpr std::uint8_t codec_mask = 0x07;

/// The most frames that a packet may hold, by codec.
constexpr std::array<std::uint32_t, 6> frame_limits{80, 48, 43, 6, 6, 6};

constexpr std::array<std::string_view, 5> group_type_names{
    "GROUPWHISPERTYPE_SERVERGROUP", "GROUPWHISPERTYPE_CHANNELGROUP", "GROUPWHISPERTYPE_CHANNELCOMMANDER",
    "GROUPWHISPERTYPE_ALLCLIENTS",  "GROUPWHISPERTYPE_UNKNOWN",
};

constexpr std::array<std::string_view, 8> target_mode_names{
    "GROUPWHISPERTARGETMODE_ALL",           "GROUPWHISPERTARGETMODE_CURRENTCHANNEL",
    "GROUPWHISPERTARGETMODE_PARENTCHANNEL", "GROUPWHISPERTARGETMODE_ALLPARENTCHANNELS",
    "GROUPWHISPERTARGETMODE_CHANNELFAMILY", "GROUPWHISPERTARGETMODE_ANCESTORCHANNELFAMILY",
    "GROUPWHISPERTARGETMODE_SUBCHANNELS",   "GROUPWHISPERTARGETMODE_UNKNOWN",
};

} // namespace

bool hasVoiceCodecVersion(std::uint8_t codec) {
    return codec == CODEC_CELT_MONO;
}

std::string_view getPrintableGroupWhisperType(std::uint8_t type) {
    return type < group_type_names.size() ? group_type_names[type] : group_type_names.back();
}

std::string_view getPrintableGroupWhisperTargetMode(std::uint8_t mode) {
    return mode < target_mode_names.size() ? target_mode_names[mode] : target_mode_names.back();
}

bool Voice_Layout::holds_targets() const {
    return m_datagram.size() >= data_offset() + trailer_size();
}

bool Voice_Layout::is_plausible() const {
    if (!holds_voice_header() || !holds_targets()) return false;
    if (frames() == 0 || codec() >= frame_limits.size()) return false;
    return data().empty() || (data().size() % frames() == 0 && frames() <= frame_limits[codec()]);
}

std::uint8_t Voice_Layout::codec() const {
    return m_datagram[codec_offset] & codec_mask;
}

std::uint32_t Voice_Layout::frames() const {
    if (!has(Packet_Flag::frame_byte)) return 1;
    const std::uint8_t frame_byte = m_datagram[fixed_header_size];
    return hasVoiceCodecVersion(codec()) ? frame_byte & versioned_frames_mask : frame_byte;
}

std::uint32_t Voice_Layout::codec_version() const {
    if (!has(Packet_Flag::frame_byte) || !hasVoiceCodecVersion(codec())) return 0;
    return m_datagram[fixed_header_size] >> version_shift;
}

std::uint8_t Voice_Layout::latency_deviation() const {
    return has(Packet_Flag::latency_byte) ? m_datagram.back() : no_latency_deviation;
}

std::size_t Voice_Layout::targets_size() const {
    const bool is_whisper = static_cast<Packet_Type>(type_byte() & wire::type_mask) == Packet_Type::VOICE_WHISPER;
    if (!is_whisper || m_sender == Role::server) return 0;
    if (has(Packet_Flag::group_whisper)) return group_targets_size;

    Byte_Reader counts(m_datagram.subspan(voice_header_size()));
    const std::size_t channels = counts.byte();
    const std::size_t clients = counts.byte();
    return list_counts_size + channels * sizeof(std::uint64_t) + clients * sizeof(std::uint16_t);
}

} // namespace com::zentravox
