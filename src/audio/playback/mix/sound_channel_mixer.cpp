/*
 * Mixes the children of a node. Each pass first copies the active children into a list of its own,
 * since hooks run with the lock released and may add or remove some. A lone child renders straight
 * into the output; several render one by one into a shared 16-bit buffer and are added up in 32
 * bits.
 */
#include "audio/playback/mix/sound_channel_mixer.hpp"

#include <algorithm>
#include <iterator>

#include "audio/format/samples.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

constexpr const char* log_channel = "GenericSoundChannel";

} // namespace

bool GenericSoundChannelMixer::addSoundChannel(GenericSoundChannel& channel) {
    ZVX_ASSERT(channel.p_Parent == nullptr || channel.p_Parent == this, log_channel);
    if (channel.p_Parent) return false;
    m_Children.push_back(&channel);
    // Active children never outnumber the children, so with this room the copy made in a pass does
    // not allocate.
    m_active_channels.reserve(m_Children.capacity());
    channel.p_Parent = this;
    return true;
}

bool GenericSoundChannelMixer::removeSoundChannel(GenericSoundChannel& channel) {
    ZVX_ASSERT(channel.p_Parent == nullptr || channel.p_Parent == this, log_channel);
    // A mix under way still lists the child, and skips it by this cleared pointer.
    channel.p_Parent = nullptr;
    return std::erase(m_Children, &channel) != 0;
}

bool GenericSoundChannelMixer::getActive() const {
    return m_activity == Activity::always_active || !get_active_channels().empty();
}

void GenericSoundChannelMixer::updateState() {
    std::ranges::for_each(m_Children, &GenericSoundChannel::updateState);
}

void GenericSoundChannelMixer::fillBuffer(Sound_Block& out, const Render_Pass& pass) {
    m_active_channels.clear();
    std::ranges::copy(get_active_channels(), std::back_inserter(m_active_channels));
    if (m_active_channels.size() == 1) {
        m_active_channels.front()->renderTo(out, pass);
    } else if (!m_active_channels.empty()) {
        mix_children(out, pass);
    }
}

void GenericSoundChannelMixer::mix_children(Sound_Block& out, const Render_Pass& pass) {
    const std::span part = scratch(m_MixBuffer16, out.samples.size());
    const std::span sums = scratch(m_MixBuffer32, out.samples.size());
    std::ranges::fill(sums, 0);

    // By index, because a child added during a hook may move the list.
    for (std::size_t next = 0; next < m_active_channels.size(); ++next) {
        GenericSoundChannel& child = *m_active_channels[next];
        Sound_Block block{part, out.layout};
        if (child.p_Parent != this || !child.renderTo(block, pass)) continue;
        for_each_filled_sample(block, [&](std::size_t i) { sums[i] += part[i]; });
        out.fill_mask |= block.fill_mask;
    }
    // Two children at 30000 give a sum of 60000, stored as 32767. Channels that no child filled
    // are left as they were.
    for_each_filled_sample(out, [&](std::size_t i) { out.samples[i] = saturate_sample(sums[i]); });
}

} // namespace com::zentravox::audio
