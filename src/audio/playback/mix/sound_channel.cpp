/*
 * Renders one node of the mix tree. A node with a position, given a listener and two or more
 * channels, renders into a mono scratch block that its 3D state then spreads over the output;
 * otherwise it renders straight into the output. Both ways share the filling, the volume and the
 * first hook, and both end in the second hook and the DSP.
 */
#include "audio/playback/mix/sound_channel.hpp"

#include "audio/playback/mix/vector_math.hpp"

namespace com::zentravox::audio {
namespace {

void call_render_hook(const GenericSoundChannel::Render_Hook& hook, Sound_Block& block, const Render_Pass& pass) {
    pass.call_host(hook, block);
    // Bits beyond the last channel, if a hook set them, would keep is_full from matching.
    block.fill_mask &= full_fill_mask(block.channels());
}

void clear_unfilled_channels(Sound_Block& block) {
    fillChannels(block.samples.data(), block.frames(), block.channels(), block.fill_mask);
}

} // namespace

bool GenericSoundChannel::renderTo(Sound_Block& out, const Render_Pass& pass, bool clear_unfilled) {
    if (!getActive()) return false;
    if (out.samples.empty()) return true;

    out.fill_mask = 0;
    if (!is_origin(get3DPosition()) && pass.listener && out.channels() >= 2) {
        render_placed(out, pass);
    } else {
        render_plain(out, pass);
    }
    call_render_hook(m_Post3DStereoRenderCallback, out, pass);
    if (clear_unfilled) clear_unfilled_channels(out);
    if (m_PostDsp) m_PostDsp->process(out);
    return true;
}

void GenericSoundChannel::render_plain(Sound_Block& out, const Render_Pass& pass) {
    fillBuffer(out, pass);
    m_Volume.process(out);
    call_render_hook(m_PostRenderCallback, out, pass);
}

void GenericSoundChannel::render_placed(Sound_Block& out, const Render_Pass& pass) {
    // Taken first: a hook may move the node, or take its position away.
    const ZVX_VECTOR local = transformGlobalToListenerCoords(get3DPosition(), *pass.listener);
    const float distance = length(local);
    float gain = distance_gain(distance, pass.listener->m_DistanceFactor);

    Sound_Block mono{scratch(m_MonoBuffer, out.frames()), SpeakerChannelInfo::MonoSetup};
    render_plain(mono, pass);
    // The 3D stage gets the samples without their mask, so what an earlier pass left here would be
    // heard.
    clear_unfilled_channels(mono);

    // The hook takes the gain by reference and so may replace the computed one.
    pass.call_host(m_Custom3dRolloffCallback, distance, gain);
    m_3DState.fillBuffer(mono.samples, out, local, gain);
}

Error GenericSoundChannel::set_post_dsp_config_value(std::string_view key, std::string_view value) {
    return m_PostDsp ? m_PostDsp->set_config_value(key, value) : Error::invalid_parameter;
}

} // namespace com::zentravox::audio
