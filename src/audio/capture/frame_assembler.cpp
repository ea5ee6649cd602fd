/*
 * Collects preprocessed blocks in `m_pending`, in the encoder's rate and channel count, until they
 * fill one encoder frame. A mono encoder gets its blocks mixed down and resampled, a stereo
 * encoder gets mono blocks widened. The full frame is then encoded or replaced by an empty one,
 * handed to the connection, and the collecting starts again.
 */
#include "audio/capture/frame_assembler.hpp"

#include <span>
#include <utility>

#include <zentravox/speakers.h>

#include "audio/common/codec_format.hpp"
#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {

Frame_Assembler::Frame_Assembler(I_Connection_Audio& connection, Encode_Base& encoder)
    : m_connection(connection),
      m_stereo_converter(GenericChannelConverter::create(SPEAKER_MONO, SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT,
                                                         GenericChannelConverter::ExpandMode::Default)) {
    m_pending.reserve(max_voice_period_samples);
    set_encoder(encoder);
}

// Pending samples have the old encoder's rate and channel count, so they cannot be continued for
// the new one. Only a pointer is kept: the encoder must outlive its use here.
void Frame_Assembler::set_encoder(Encode_Base& encoder) {
    m_encoder = &encoder;
    m_pending.clear();
    m_send_frame = false;
}

void Frame_Assembler::widen(Voice_Block& block) const {
    if (block.channels() >= m_encoder->channels()) return;
    Voice_Block stereo(2);
    std::uint32_t fill_mask = 0;
    if (m_stereo_converter->convert(block.samples(), stereo.samples(), fill_mask)) block = stereo;
}

void Frame_Assembler::send_preprocessed_sound_data(Voice_Block block, bool send) {
    // One block to be sent is enough for its whole frame: if a frame takes two blocks and only the
    // second has `send` set, both are encoded, and the start of the word with them.
    m_send_frame = m_send_frame || send;
    if (m_encoder->channels() == 1) {
        append_mono(block);
    } else {
        append_stereo(block);
    }
    if (std::cmp_greater_equal(m_pending.size(), m_encoder->frames() * m_encoder->channels())) finish_frame();
}

void Frame_Assembler::append_stereo(Voice_Block& block) {
    // The only stereo codec works at the blocks' own rate.
    widen(block);
    m_pending.insert(m_pending.end(), block.samples().begin(), block.samples().end());
}

void Frame_Assembler::append_mono(const Voice_Block& block) {
    const std::size_t frames = block_frames(static_cast<std::uint32_t>(m_encoder->sample_rate()));
    m_rate_converter->initialize_if_needed(processing_frames, frames, 1);
    if (block.channels() == 1 && frames == processing_frames) {
        // At the blocks' own rate a mono block is already the encoder's.
        m_pending.insert(m_pending.end(), block.samples().begin(), block.samples().end());
        return;
    }
    m_mono.copy_from(block.samples(), block.channels(), Sample_Layout::interleaved, all_channels);
    m_rate_converter->resample(&m_mono);
    // Grows the list by one block and fills only that tail, so that the blocks collected before
    // stay in place. An encoder at 16 kHz adds 160 samples here for each 10 ms.
    m_pending.resize(m_pending.size() + frames);
    m_mono.copy_to(std::span(m_pending).last(frames), Sample_Layout::interleaved, Output_Channels::stored);
}

void Frame_Assembler::finish_frame() {
    // The exchange also clears the flag, so the next frame has to earn its sending anew.
    const Byte_View frame = std::exchange(m_send_frame, false) ? m_encoder->encodeSoundStream(m_pending) : Byte_View{};
    m_pending.clear();
    m_connection.sendSoundPacket(frame, m_encoder->codec());
}

} // namespace com::zentravox::audio
