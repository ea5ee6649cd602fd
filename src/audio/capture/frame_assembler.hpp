#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/capture/voice_block.hpp"
#include "audio/common/connection_audio.hpp"
#include "audio/common/encode_base.hpp"
#include "audio/dsp/audio_buffer.hpp"
#include "audio/dsp/sample_rate_converter.hpp"
#include "audio/format/generic_channel_converter.hpp"

namespace com::zentravox::audio {

/// Brings blocks into the encoder's format, collects them into frames, and hands every frame to the connection:
/// encoded when any of its blocks is to be sent, else empty.
class Frame_Assembler {
public:
    Frame_Assembler(I_Connection_Audio& connection, Encode_Base& encoder);

    /// Drops the frame that was begun.
    void set_encoder(Encode_Base& encoder);
    const Encode_Base& encoder() const { return *m_encoder; }

    /// Makes a mono block stereo if the encoder is.
    void widen(Voice_Block& block) const;

    void send_preprocessed_sound_data(Voice_Block block, bool send);

private:
    void append_stereo(Voice_Block& block);
    void append_mono(const Voice_Block& block);
    void finish_frame();

    I_Connection_Audio& m_connection;
    Encode_Base* m_encoder = nullptr;
    std::unique_ptr<GenericChannelConverter> m_stereo_converter;
    std::unique_ptr<I_Sample_Rate_Converter> m_rate_converter = Audio_Src_Factory::create_audio_src();
    Audio_Buffer m_mono{true};
    std::vector<std::int16_t> m_pending;
    bool m_send_frame = false;
};

} // namespace com::zentravox::audio
