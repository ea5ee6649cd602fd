/*
 * Takes captured blocks through cleaning, judgement and host editing, and hands them to the frame
 * assembler marked as to be sent or not. `process_dsp` drives the steps in a fixed order: the talk
 * state opens the block, the processor cleans it, the talk state weighs the verdict and the host
 * may overrule it. While voice activation waits for talk, blocks enter `m_window` instead of going
 * straight to the assembler, and they leave it oldest first.
 */
#include "audio/capture/pre_process_speex.hpp"

#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Log_Channel logger{"PreProcessor"};

} // namespace

// `m_settings` has to be declared before `m_processor`, whose constructor already reads the
// settings through the reference it is given.
PreProcessSpeex::PreProcessSpeex(Encode_Base& encoder, I_Connection_Audio& connection,
                                 Capture_Edit_Callback edit_callback)
    : m_connection(connection),
      m_edit_callback(edit_callback),
      m_talk_state(connection),
      m_assembler(connection, encoder) {}

PreProcessSpeex::~PreProcessSpeex() {
    trim_window(0);
}

Error PreProcessSpeex::getInfoValueFloat(std::string_view name, float& value) const {
    if (name != "decibel_last_period") return Error::internal_preprocessor;
    value = capture::power_to_decibels(m_last_power);
    return Error::ok;
}

Error PreProcessSpeex::getConfigValue(std::string_view name, std::string& value) const {
    return m_settings.get(name, value);
}

Error PreProcessSpeex::setConfigValue(std::string_view name, std::string_view value) {
    return m_settings.set(name, value);
}

void PreProcessSpeex::updateSampleRateAndEncoder(Encode_Base& encoder) {
    m_window.clear();
    m_assembler.set_encoder(encoder);
}

std::uint32_t PreProcessSpeex::sample_rate() const {
    return static_cast<std::uint32_t>(m_assembler.encoder().sample_rate());
}

bool PreProcessSpeex::process_dsp(I_Audio_Buffer* buffer, std::uint32_t rate, const Voice_Generation_State& state) {
    if (!buffer) {
        m_talk_state.stop();
        return false;
    }
    // An empty block advances no counter: the answer is the standing status, and muted talk counts
    // as talk here.
    if (buffer->num_frames_per_channel() == 0) return talk_status() != TALK_STATUS_SILENT;

    const bool vad = m_settings.vad;
    const unsigned start_delay = vad ? m_settings.vad_extrabuffersize.load() : 0;
    const bool transmit = state.send_voice && state.local_test_mode != LOCAL_TEST_TALK_STATUS_ONLY;

    m_talk_state.begin_block(state);
    follow_input_channels(buffer->num_channels_used());
    auto [voice, block] = clean_and_judge(*buffer, rate, vad);
    bool talk = m_talk_state.hear(voice);
    if (m_edit_callback) talk = let_host_edit(block, talk, state.send_voice);

    // The status at the block's start decides, so the block that opens a transmission is still in
    // the window and goes out with it, not a second time below.
    const bool held_back = vad && !m_talk_state.was_talking();
    if (held_back) hold_back(block, start_delay);

    const auto outcome = m_talk_state.settle(talk, start_delay, state);
    if (outcome == Talk_State::Outcome::starting) {
        release_window(vad, transmit);
        m_talk_state.start_talking();
    }
    talk = outcome != Talk_State::Outcome::quiet;
    if (!held_back) m_assembler.send_preprocessed_sound_data(block, talk && transmit);
    return talk;
}

int PreProcessSpeex::process_loopback(I_Audio_Buffer* buffer, std::uint32_t rate) {
    return m_processor.process_loopback(*buffer, rate);
}

int PreProcessSpeex::process_loopback(std::span<const std::int16_t> block, std::uint32_t rate) {
    return m_processor.process_loopback(block, rate);
}

void PreProcessSpeex::follow_input_channels(std::size_t channels) {
    if (channels == m_input_channels) return;
    m_input_channels = channels;
    trim_window(0);
}

std::pair<bool, Voice_Block> PreProcessSpeex::clean_and_judge(I_Audio_Buffer& buffer, std::uint32_t rate, bool vad) {
    const Vad_Mode mode = m_settings.vad_mode;
    const bool needs_speech = vad && (mode == Vad_Mode::likelihood || mode == Vad_Mode::likelihood_and_power);
    const bool needs_power = vad && mode != Vad_Mode::likelihood;

    const auto cleaned = m_processor.process_apm_capture(buffer, rate, num_encoder_channels(), needs_speech);
    const bool speech = !needs_speech || *cleaned.speech_probability >= m_settings.vad_likelihood;
    if (cleaned.error) logger.with_id(m_connection.getSCBodyID()).error("Audio Processing error:", cleaned.error);
    // The copy must follow the cleaning, which brings the sound to the rate and channel count that
    // a `Voice_Block` holds. The level is measured even without voice activation, because
    // `getInfoValueFloat` reports it.
    std::pair<bool, Voice_Block> judged{speech, Voice_Block(buffer)};
    const float power = m_level_meter.get_power_of_last_period(judged.second);
    m_last_power = power;
    judged.first = speech && (!needs_power || power >= m_settings.vad_power);
    return judged;
}

bool PreProcessSpeex::let_host_edit(Voice_Block& block, bool talk, bool send_voice) {
    m_assembler.widen(block);
    const int planned = talk && send_voice ? processed_edit_send : 0;
    const int edited = block.offer_to(m_edit_callback, m_connection.getSCBodyID(), planned);
    // Without permission to send, the host's flag is ignored and the earlier verdict stands,
    // though its edit of the samples stays.
    return send_voice ? (edited & processed_edit_send) != 0 : talk;
}

// With a delay of 2 the limit is 3: `settle` counts blocks 1 and 2, block 3 opens the
// transmission, and all three are released. With a delay of 1, block 2 opens it and is released
// alone.
void PreProcessSpeex::hold_back(const Voice_Block& block, unsigned start_delay) {
    m_window.push_back(block);
    // The shortest delay sends no pre-roll: only the block that opens the transmission.
    trim_window(start_delay > 1 ? start_delay + 1 : 1);
}

void PreProcessSpeex::trim_window(std::size_t limit) {
    while (m_window.size() > limit) {
        // A copy, since erasing the front would invalidate a reference to it.
        const Voice_Block oldest = m_window.front();
        m_window.erase(m_window.begin());
        m_assembler.send_preprocessed_sound_data(oldest, false);
    }
}

void PreProcessSpeex::release_window(bool vad, bool transmit) {
    // Blocks that remain from before voice activation was switched off are stale, but for the latest.
    if (!vad) trim_window(1);
    // With voice activation the last of these is the current block; without it, `process_dsp`
    // passes the current block on afterwards.
    for (const Voice_Block& block : m_window) m_assembler.send_preprocessed_sound_data(block, transmit);
    m_window.clear();
}

} // namespace com::zentravox::audio
