#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/playback/mix/dsp.hpp"
#include "audio/playback/mix/generic_3d_state.hpp"
#include "audio/playback/mix/sound_block.hpp"
#include "audio/playback/mix/volume_stage.hpp"

namespace com::zentravox::audio {

class GenericSoundChannelMixer;

/// How long a change of volume takes anywhere in the mix tree.
inline constexpr int volume_ramp_ms = 500;

/// A node of the mix tree. Its sound passes, in this order: the volume, a hook, 3D placement, another hook, a DSP.
///
/// Nodes have no locks: the owner of a tree guards it, and detaches a node before destroying it. Hooks and the DSP
/// change only while no pass is under way.
class GenericSoundChannel {
public:
    using Render_Hook = std::function<void(Sound_Block&)>;
    using Rolloff_Hook = std::function<void(float distance, float& gain)>;

    GenericSoundChannel(int sample_rate, int ramp_ms) : m_Volume(sample_rate, ramp_ms), m_SampleRate(sample_rate) {}
    GenericSoundChannel(const GenericSoundChannel&) = delete;
    GenericSoundChannel& operator=(const GenericSoundChannel&) = delete;
    virtual ~GenericSoundChannel() = default;

    /// False, with nothing touched, if the node is inactive.
    /// @param clear_unfilled  Silence the channels that nothing wrote.
    bool renderTo(Sound_Block& out, const Render_Pass& pass, bool clear_unfilled = false);

    virtual bool getActive() const = 0;

    /// Carries out the deactivations that were scheduled during a pass, at this node and below.
    virtual void updateState() = 0;

    int sample_rate() const { return m_SampleRate; }
    GenericSoundChannelMixer* parent() const { return p_Parent; }

    float getVolume() const { return m_Volume.get_volume(); }
    void setVolume(float factor, bool immediate) { m_Volume.set_volume(factor, immediate); }

    /// The origin stands for no position: the node is then not placed.
    void set3DPosition(const ZVX_VECTOR& position) { m_3DState.setPosition(position); }
    ZVX_VECTOR get3DPosition() const { return m_3DState.position(); }

    void setPostRenderCallback(Render_Hook hook) { m_PostRenderCallback = std::move(hook); }
    void setPost3DStereoRenderCallback(Render_Hook hook) { m_Post3DStereoRenderCallback = std::move(hook); }
    void setCustom3dRolloffCalculationCallback(Rolloff_Hook hook) { m_Custom3dRolloffCallback = std::move(hook); }
    void clearCustom3dRolloffCalculationCallback() { m_Custom3dRolloffCallback = nullptr; }

    /// Returns the previous one, so that the caller chooses where it is destroyed.
    std::unique_ptr<playback::I_Dsp> set_post_dsp(std::unique_ptr<playback::I_Dsp> dsp) {
        return std::exchange(m_PostDsp, std::move(dsp));
    }
    Error set_post_dsp_config_value(std::string_view key, std::string_view value);

protected:
    /// Produces the node's own sound. The block's fill mask starts empty.
    virtual void fillBuffer(Sound_Block& out, const Render_Pass& pass) = 0;

private:
    friend GenericSoundChannelMixer;

    void render_plain(Sound_Block& out, const Render_Pass& pass);
    void render_placed(Sound_Block& out, const Render_Pass& pass);

    playback::Volume m_Volume;
    const int m_SampleRate;
    GenericSoundChannelMixer* p_Parent = nullptr;

    Generic_3D_State m_3DState;
    std::vector<std::int16_t> m_MonoBuffer;

    Render_Hook m_PostRenderCallback;
    Render_Hook m_Post3DStereoRenderCallback;
    Rolloff_Hook m_Custom3dRolloffCallback;
    std::unique_ptr<playback::I_Dsp> m_PostDsp;
};

/// A leaf of the mix tree, whose sound comes from its owner. It starts inactive.
class GenericComplexSoundChannelContent final : public GenericSoundChannel {
public:
    using Fill_Function = std::function<void(Sound_Block&, const Render_Pass&)>;

    explicit GenericComplexSoundChannelContent(Fill_Function fill, int sample_rate = internal_sample_rate,
                                               int ramp_ms = volume_ramp_ms)
        : GenericSoundChannel(sample_rate, ramp_ms), m_FillComplexCallback(std::move(fill)) {}

    bool getActive() const override { return m_Active; }
    void setActive(bool active) { m_Active = active; }

    /// Lets the leaf play to the end of this pass.
    void scheduleDeactivate() { m_DeactivateScheduled = true; }

    void updateState() override {
        if (std::exchange(m_DeactivateScheduled, false)) m_Active = false;
    }

private:
    void fillBuffer(Sound_Block& out, const Render_Pass& pass) override { m_FillComplexCallback(out, pass); }

    Fill_Function m_FillComplexCallback;
    bool m_Active = false;
    bool m_DeactivateScheduled = false;
};

/// The first `size` elements of a scratch buffer, which grows if it must and never shrinks.
template <class T>
std::span<T> scratch(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
    return std::span(buffer).first(size);
}

} // namespace com::zentravox::audio
