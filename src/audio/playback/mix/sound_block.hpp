#pragma once

#include <zentravox/types.h>

#include <cstdint>
#include <mutex>
#include <span>

#include "audio/format/samples.hpp"
#include "audio/format/speaker_channel_info.hpp"
#include "base/scope_exit.hpp"

namespace com::zentravox::audio {

/// The quality, from 0 to 10, at which talkers and waves are brought to the internal rate.
inline constexpr int playback_resampler_quality = 3;

inline constexpr const char* playback_log_channel = "GenericPlayback";

/// One period of interleaved sound on its way through the mix tree.
struct Sound_Block {
    std::span<std::int16_t> samples;
    const SpeakerChannelInfo& layout;
    /// Bit k is set if channel k has been written. The other channels hold nothing of meaning.
    std::uint32_t fill_mask = 0;

    /// A device's buffer, as yet unfilled.
    static Sound_Block over(std::int16_t* samples, int frames, const SpeakerChannelInfo& layout) {
        return {{samples, frames > 0 ? frames * layout.m_Channels.size() : 0}, layout};
    }

    int channels() const { return static_cast<int>(layout.m_Channels.size()); }
    int frames() const { return samples.empty() ? 0 : static_cast<int>(samples.size()) / channels(); }
    bool is_filled(int channel) const { return (fill_mask >> channel & 1) != 0; }
    bool is_full() const { return fill_mask == full_fill_mask(channels()); }
};

/// Visits the index of every sample in the filled channels; as one plain run, which vectorises, if all are filled.
void for_each_filled_sample(const Sound_Block& block, auto visit) {
    const std::size_t size = block.samples.size();
    if (block.is_full()) {
        for (std::size_t i = 0; i < size; ++i) visit(i);
        return;
    }
    const int channels = block.channels();
    for (int channel = 0; channel < channels; ++channel) {
        if (!block.is_filled(channel)) continue;
        for (std::size_t i = channel; i < size; i += channels) visit(i);
    }
}

/// The listener of 3D sound.
struct SoundRender3DInfo {
    ZVX_VECTOR m_Position{0, 0, 0};
    ZVX_VECTOR m_Forward{0, 0, 1}; ///< A unit vector.
    ZVX_VECTOR m_Up{0, 1, 0};      ///< A unit vector.
    float m_DistanceFactor = 1;    ///< From world units to those of the attenuation curve.
    float m_RolloffScale = 1;      ///< Kept for the host; the attenuation curve does not use it.
};

/// What a render pass hands down the mix tree.
struct Render_Pass {
    const SoundRender3DInfo* listener = nullptr; ///< Without one nothing is placed in 3D.
    std::mutex* held_lock = nullptr;             ///< The render lock that guards the tree, if there is one.

    /// Runs one of the host's hooks with the lock released, so that it may call back into the library.
    /// Meanwhile nodes may be changed, moved and detached, but their owner keeps them alive until the pass ends.
    template <class Hook, class... Arguments>
    void call_host(const Hook& hook, Arguments&&... arguments) const {
        if (!hook) return;
        if (held_lock) held_lock->unlock();
        const Scope_Exit relock([this] {
            if (held_lock) held_lock->lock();
        });
        hook(arguments...);
    }
};

} // namespace com::zentravox::audio
