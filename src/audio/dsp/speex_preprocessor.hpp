#pragma once

#include <cstdint>
#include <span>

#include <speex/speex_preprocess.h>

#include "base/c_handle.hpp"

namespace com::zentravox::audio {

/// A state with the library's default settings that succeeds `old`, which the caller still has to destroy.
/// speexdsp offers no way to hand estimates on, so they start afresh: levels read 3 dB low for one block.
SpeexPreprocessState* speex_preprocess_state_init_from_old(int frame_size, int sampling_rate,
                                                           const SpeexPreprocessState* old);

/// A request of the library, with the type of its value.
template <class Value>
struct Speex_Request {
    using value_type = Value;
    int id;
    const char* name;
};

/// The requests that we use. There is none for the voice detector: it starts off, and setting it prints a warning.
namespace speex_request {

#define ZVX_SPEEX_REQUEST(name, Value, request)  \
    inline constexpr Speex_Request<Value> name { \
        request, #request                        \
    }
ZVX_SPEEX_REQUEST(get_denoise, std::int32_t, SPEEX_PREPROCESS_GET_DENOISE);
ZVX_SPEEX_REQUEST(set_denoise, std::int32_t, SPEEX_PREPROCESS_SET_DENOISE);
ZVX_SPEEX_REQUEST(get_dereverb, std::int32_t, SPEEX_PREPROCESS_GET_DEREVERB);
ZVX_SPEEX_REQUEST(set_dereverb, std::int32_t, SPEEX_PREPROCESS_SET_DEREVERB);
ZVX_SPEEX_REQUEST(get_dereverb_level, float, SPEEX_PREPROCESS_GET_DEREVERB_LEVEL);
ZVX_SPEEX_REQUEST(set_dereverb_level, float, SPEEX_PREPROCESS_SET_DEREVERB_LEVEL);
ZVX_SPEEX_REQUEST(get_dereverb_decay, float, SPEEX_PREPROCESS_GET_DEREVERB_DECAY);
ZVX_SPEEX_REQUEST(set_dereverb_decay, float, SPEEX_PREPROCESS_SET_DEREVERB_DECAY);
ZVX_SPEEX_REQUEST(get_agc, std::int32_t, SPEEX_PREPROCESS_GET_AGC);
ZVX_SPEEX_REQUEST(set_agc, std::int32_t, SPEEX_PREPROCESS_SET_AGC);
ZVX_SPEEX_REQUEST(get_agc_level, float, SPEEX_PREPROCESS_GET_AGC_LEVEL);
ZVX_SPEEX_REQUEST(set_agc_level, float, SPEEX_PREPROCESS_SET_AGC_LEVEL);
ZVX_SPEEX_REQUEST(get_agc_increment, std::int32_t, SPEEX_PREPROCESS_GET_AGC_INCREMENT);
ZVX_SPEEX_REQUEST(set_agc_increment, std::int32_t, SPEEX_PREPROCESS_SET_AGC_INCREMENT);
ZVX_SPEEX_REQUEST(get_agc_decrement, std::int32_t, SPEEX_PREPROCESS_GET_AGC_DECREMENT);
ZVX_SPEEX_REQUEST(set_agc_decrement, std::int32_t, SPEEX_PREPROCESS_SET_AGC_DECREMENT);
ZVX_SPEEX_REQUEST(get_agc_max_gain, std::int32_t, SPEEX_PREPROCESS_GET_AGC_MAX_GAIN);
ZVX_SPEEX_REQUEST(set_agc_max_gain, std::int32_t, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN);
ZVX_SPEEX_REQUEST(get_agc_gain, std::int32_t, SPEEX_PREPROCESS_GET_AGC_GAIN);
ZVX_SPEEX_REQUEST(get_psd_size, std::int32_t, SPEEX_PREPROCESS_GET_PSD_SIZE);
ZVX_SPEEX_REQUEST(get_psd, std::int32_t*, SPEEX_PREPROCESS_GET_PSD);
#undef ZVX_SPEEX_REQUEST

} // namespace speex_request

/// A speexdsp pre-processor that follows the format of its stream. A request that fails is logged and changes nothing.
class Speex_Preprocessor {
public:
    /// Fits the state to blocks of this format, keeping its settings. True when a new state was made.
    bool initialize(int frame_size, int sample_rate);

    /// Zero when the request fails.
    template <class Value>
    Value get(Speex_Request<Value> request) const {
        Value value{};
        control(request.id, request.name, &value);
        return value;
    }

    template <class Value>
    void set(Speex_Request<Value> request, typename Speex_Request<Value>::value_type value) {
        control(request.id, request.name, &value);
    }

    /// Processes one block in place. A block of another length than the initialised one is left alone.
    void run(std::span<std::int16_t> block);

    /// The last block's power spectrum; `spectrum` has `get_psd_size` entries.
    void read_power_spectrum(std::span<std::int32_t> spectrum) const;

private:
    void control(int request, const char* name, void* value) const;
    void inherit_settings(const Speex_Preprocessor& old);

    C_Handle<SpeexPreprocessState, speex_preprocess_state_destroy> m_state;
    int m_frame_size = 0;
    int m_sample_rate = 0;
};

} // namespace com::zentravox::audio
