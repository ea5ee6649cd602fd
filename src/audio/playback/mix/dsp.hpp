#pragma once

#include <string_view>

#include "audio/playback/mix/sound_block.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::audio::playback {

/// A last stage behind a node of the mix tree.
class I_Dsp {
public:
    virtual ~I_Dsp() = default;

    virtual void process(Sound_Block& block) = 0;

    /// May be called while another thread is in process().
    virtual Error set_config_value(std::string_view key, std::string_view value) = 0;
};

/// How every playback setting reads a switch.
constexpr bool is_switched_on(std::string_view value) {
    return value == "true" || value == "1";
}

} // namespace com::zentravox::audio::playback
