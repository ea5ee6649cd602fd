#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/dsp/splitting_filter.hpp"

namespace com::zentravox::audio {

/// Selects channels of a source: bit k stands for channel k.
using Channel_Mask = std::uint64_t;

inline constexpr Channel_Mask all_channels = ~Channel_Mask{0};
inline constexpr std::uint16_t max_buffer_channels = 64;

enum class Sample_Layout { planar, interleaved };

/// Which channels a buffer hands out.
enum class Output_Channels {
    stored,   ///< The ones that it holds.
    expanded, ///< As many as the source had, each at its old position; those that were not selected are silent.
};

/// Carries one block of sound through the capture chain, taking and giving 16-bit or float samples in either layout.
class I_Audio_Buffer {
public:
    virtual ~I_Audio_Buffer() = default;

    /// Whether the selected channels are averaged into one. A change empties the buffer.
    virtual void set_mono_downmix(bool mono_downmix) = 0;

    /// Replaces the content by the selected channels. The mask of a mono speaker selects all.
    /// Throws std::out_of_range for more channels than a mask has bits.
    virtual void copy_from(std::span<const float> data, std::uint16_t channels, Sample_Layout layout,
                           Channel_Mask mask) = 0;
    virtual void copy_from(std::span<const std::int16_t> data, std::uint16_t channels, Sample_Layout layout,
                           Channel_Mask mask) = 0;

    virtual std::uint16_t num_channels_original() const = 0;
    virtual std::size_t num_channels_used() const = 0;
    virtual std::size_t num_frames_per_channel() const = 0;

    /// Writes the content out, saturated. The destination must have room for it.
    virtual void copy_to(std::span<float> destination, Sample_Layout layout, Output_Channels channels) = 0;
    virtual void copy_to(std::span<std::int16_t> destination, Sample_Layout layout, Output_Channels channels) = 0;
};

/// Stores floats on the 16-bit scale, channel after channel, and can show a 48 kHz block as three frequency bands.
/// Whichever of the two forms is stale is rebuilt from the other when it is asked for.
class Audio_Buffer final : public I_Audio_Buffer {
public:
    explicit Audio_Buffer(bool mono_downmix) : m_mono_downmix(mono_downmix) {}

    void set_mono_downmix(bool mono_downmix) override;
    void copy_from(std::span<const float> data, std::uint16_t channels, Sample_Layout layout,
                   Channel_Mask mask) override;
    void copy_from(std::span<const std::int16_t> data, std::uint16_t channels, Sample_Layout layout,
                   Channel_Mask mask) override;
    std::uint16_t num_channels_original() const override { return m_source_channels; }
    std::size_t num_channels_used() const override { return m_mono_downmix ? 1 : m_selected.size(); }
    std::size_t num_frames_per_channel() const override { return m_frames; }
    void copy_to(std::span<float> destination, Sample_Layout layout, Output_Channels channels) override;
    void copy_to(std::span<std::int16_t> destination, Sample_Layout layout, Output_Channels channels) override;

    bool downmixed_mono() const { return m_mono_downmix; }
    std::size_t num_bands() const { return Splitting_Filter::bands; }
    std::size_t num_frames_per_band() const { return m_frames / num_bands(); }

    std::span<const float> const_samples();
    std::span<float> samples();

    /// Each channel's bands, one after the other. Only for blocks of `processing_frames`.
    std::span<const float> const_samples_split();
    std::span<float> samples_split();

    /// Takes the same channels at another length as the content, and leaves the old storage in `samples` for reuse.
    void exchange_samples(std::vector<float>& samples, std::size_t frames);

private:
    template <class Sample>
    void store(std::span<const Sample> data, std::uint16_t channels, Sample_Layout layout, Channel_Mask mask);
    template <class Sample>
    void load(std::span<Sample> destination, Sample_Layout layout, Output_Channels channels);

    void select_channels(std::uint16_t channels, Channel_Mask mask);
    void do_update_full();
    void do_update_split();

    bool m_mono_downmix;
    std::size_t m_frames = 0;
    std::uint16_t m_source_channels = 0;
    /// The source positions of the channels that were taken, ascending.
    std::vector<std::uint16_t> m_selected;

    std::vector<float> m_full;
    std::vector<float> m_split;
    bool m_full_valid = true;
    bool m_split_valid = false;
    std::vector<Splitting_Filter> m_filters;
};

namespace Audio_Buffer_Factory {

std::unique_ptr<I_Audio_Buffer> create_audio_buffer(bool mono_downmix);

} // namespace Audio_Buffer_Factory

} // namespace com::zentravox::audio
