/*
 * Turns raw material into packets for tests. One function takes voice content through the outgoing
 * packet type and reads the resulting bytes back in the client's role, so both packet types take
 * part; the other encodes samples with libopus.
 */
#pragma once

#include <opus/opus.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "audio/common/codecs.hpp"
#include "common/packet/incoming_voice.hpp"
#include "common/packet/outgoing_voice.hpp"
#include "support/audio_signal.hpp"

namespace com::zentravox::test {

/// Voice as a client receives it from a talker.
inline IncomingVoicePacket received_voice(const Voice_Content& voice, std::uint16_t talker = 1, bool whisper = false) {
    const OutgoingVoicePacket sent(voice, Voice_Relay{.talker = talker, .whisper = whisper});
    return {Role::client, to_bytes(sent.getPacketData())};
}

/// Sound at 48 kHz, as libopus encodes it in frames of 20 ms.
inline std::vector<Bytes> opus_frames(Sample_View sound, int channels = 1) {
    constexpr int frame_length = 960;
    const audio::Opus_Encoder_Handle encoder{opus_encoder_create(48000, channels, OPUS_APPLICATION_VOIP, nullptr)};
    std::vector<Bytes> frames;
    // The size counts the values of all channels, while opus_encode takes the length per channel.
    // A remainder shorter than a frame is dropped: 2000 mono samples give two frames and lose 80.
    for (const std::size_t size = frame_length * channels; sound.size() >= size; sound = sound.subspan(size)) {
        Bytes& frame = frames.emplace_back(400);
        const int length = opus_encode(encoder.get(), sound.data(), frame_length, frame.data(), 400);
        if (length < 0) throw std::runtime_error(opus_strerror(length));
        frame.resize(length);
    }
    return frames;
}

} // namespace com::zentravox::test
