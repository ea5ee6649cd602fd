#pragma once

#include <cstdint>
#include <ranges>
#include <vector>

#include "audio/playback/mix/sound_channel.hpp"

namespace com::zentravox::audio {

/// A node that sums its active children, which it does not own. Sums are formed in 32 bits and saturated once.
class GenericSoundChannelMixer final : public GenericSoundChannel {
public:
    enum class Activity { follows_children, always_active };

    explicit GenericSoundChannelMixer(Activity activity = Activity::follows_children,
                                      int sample_rate = internal_sample_rate, int ramp_ms = volume_ramp_ms)
        : GenericSoundChannel(sample_rate, ramp_ms), m_activity(activity) {}

    /// False if the channel is a child already. It must be no other mixer's.
    bool addSoundChannel(GenericSoundChannel& channel);

    /// False if the channel was no child. It must be no other mixer's.
    bool removeSoundChannel(GenericSoundChannel& channel);

    bool hasChildren() const { return !m_Children.empty(); }

    /// A view, which lasts until a child is added or removed.
    auto get_active_channels() const { return m_Children | std::views::filter(&GenericSoundChannel::getActive); }

    bool getActive() const override;
    void updateState() override;

private:
    void fillBuffer(Sound_Block& out, const Render_Pass& pass) override;
    void mix_children(Sound_Block& out, const Render_Pass& pass);

    const Activity m_activity;
    std::vector<GenericSoundChannel*> m_Children;

    /// The active children as the current pass found them. A hook may change m_Children under its feet.
    std::vector<GenericSoundChannel*> m_active_channels;
    std::vector<std::int16_t> m_MixBuffer16;
    std::vector<std::int32_t> m_MixBuffer32;
};

} // namespace com::zentravox::audio
