#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/capture/capture_edit_callback.hpp"
#include "audio/capture/frame_assembler.hpp"
#include "audio/capture/level_meter.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/capture/pre_process_settings.hpp"
#include "audio/capture/talk_state.hpp"
#include "audio/capture/voice_block.hpp"
#include "audio/capture/voice_processor.hpp"

namespace com::zentravox::audio {

/// The pre-processor. Each block is cleaned, measured, judged, offered to the host and passed on for encoding.
///
/// While voice activation waits for talking to start, the latest blocks are held back in a pre-roll window, so that a
/// transmission begins with the sound that opened it.
class PreProcessSpeex final : public PreProcessBase {
public:
    /// The encoder and the connection must outlive it; the callback may be null.
    PreProcessSpeex(Encode_Base& encoder, I_Connection_Audio& connection, Capture_Edit_Callback edit_callback);
    ~PreProcessSpeex() override;

    Error getInfoValueFloat(std::string_view name, float& value) const override;
    Error getConfigValue(std::string_view name, std::string& value) const override;
    Error setConfigValue(std::string_view name, std::string_view value) override;
    bool isEchoCanceled() const override { return m_settings.aec; }
    TalkStatus talk_status() const override { return m_talk_state.status(); }
    void setKeyPressedDuringChunk() override { m_processor.note_key_press(); }
    void updateSampleRateAndEncoder(Encode_Base& encoder) override;
    std::uint32_t sample_rate() const override;
    int num_encoder_channels() const override { return m_assembler.encoder().channels(); }
    bool process_dsp(I_Audio_Buffer* buffer, std::uint32_t rate, const Voice_Generation_State& state) override;
    int process_loopback(I_Audio_Buffer* buffer, std::uint32_t rate) override;
    int process_loopback(std::span<const std::int16_t> block, std::uint32_t rate) override;

private:
    void follow_input_channels(std::size_t channels);
    /// Returns whether the block holds voice, which without voice activation every block does, and the cleaned block.
    std::pair<bool, Voice_Block> clean_and_judge(I_Audio_Buffer& buffer, std::uint32_t rate, bool vad);
    /// Returns whether the block counts as talk afterwards.
    bool let_host_edit(Voice_Block& block, bool talk, bool send_voice);
    void hold_back(const Voice_Block& block, unsigned start_delay);
    /// Passes the oldest held blocks on as not to be sent, so that the connection's frame count keeps running.
    void trim_window(std::size_t limit);
    void release_window(bool vad, bool transmit);

    I_Connection_Audio& m_connection;
    const Capture_Edit_Callback m_edit_callback;
    Pre_Process_Settings m_settings;
    Voice_Processor m_processor{m_settings};
    capture::VAD m_level_meter;
    std::atomic<float> m_last_power = 0;
    Talk_State m_talk_state;
    Frame_Assembler m_assembler;
    std::vector<Voice_Block> m_window;
    std::size_t m_input_channels = 0;
};

} // namespace com::zentravox::audio
