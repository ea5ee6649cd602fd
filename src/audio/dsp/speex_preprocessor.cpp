/*
 * Keeps one speexdsp state fitted to the stream's block length and sample rate, and replaces it
 * when either changes, with the settings carried over. Blocks are left alone until initialize has
 * made a state. Settings and readings pass through control, which logs failures, while audio goes
 * straight to the library.
 */
#include "audio/dsp/speex_preprocessor.hpp"

#include <utility>

#include "log/log.hpp"

namespace com::zentravox::audio {

SpeexPreprocessState* speex_preprocess_state_init_from_old(int frame_size, int sampling_rate,
                                                           const SpeexPreprocessState* /*old*/) {
    return speex_preprocess_state_init(frame_size, sampling_rate);
}

bool Speex_Preprocessor::initialize(int frame_size, int sample_rate) {
    if (frame_size < 1 || sample_rate < 1) return false;
    if (frame_size == m_frame_size && sample_rate == m_sample_rate) return false;

    // Moving the object out keeps the old state alive until the function returns, so its settings
    // can still be read once the new one exists.
    const Speex_Preprocessor old = std::move(*this);
    m_frame_size = frame_size;
    m_sample_rate = sample_rate;
    m_state.reset(speex_preprocess_state_init_from_old(frame_size, sample_rate, old.m_state.get()));
    // On the first call there is no old state, and the zeros read from it would overwrite the
    // library's defaults.
    if (old.m_state) inherit_settings(old);
    return true;
}

void Speex_Preprocessor::inherit_settings(const Speex_Preprocessor& old) {
    using namespace speex_request;
    set(set_denoise, old.get(get_denoise));
    set(set_dereverb, old.get(get_dereverb));
    set(set_dereverb_level, old.get(get_dereverb_level));
    set(set_dereverb_decay, old.get(get_dereverb_decay));
    set(set_agc, old.get(get_agc));
    set(set_agc_level, old.get(get_agc_level));
    set(set_agc_increment, old.get(get_agc_increment));
    set(set_agc_decrement, old.get(get_agc_decrement));
    set(set_agc_max_gain, old.get(get_agc_max_gain));
}

void Speex_Preprocessor::run(std::span<std::int16_t> block) {
    if (m_state && std::cmp_equal(block.size(), m_frame_size)) speex_preprocess_run(m_state.get(), block.data());
}

void Speex_Preprocessor::read_power_spectrum(std::span<std::int32_t> spectrum) const {
    if (std::cmp_less(spectrum.size(), get(speex_request::get_psd_size))) return;
    // The library writes the entries straight into the array, so this bypasses get, which would
    // pass the address of a pointer.
    control(speex_request::get_psd.id, speex_request::get_psd.name, spectrum.data());
}

void Speex_Preprocessor::control(int request, const char* name, void* value) const {
    const int result = m_state ? speex_preprocess_ctl(m_state.get(), request, value) : -1;
    if (result == 0) return;
    Log_Channel{"PreProcessor"}.error("error during ", name, " state:", m_state.get(), " result:", result);
}

} // namespace com::zentravox::audio
