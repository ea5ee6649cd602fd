#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace com::zentravox::audio {

/// Moves interleaved 16-bit frames from one speaker layout to another. It has no state and never allocates.
class GenericChannelConverter {
public:
    /// How mono or stereo is spread over a target that is neither.
    enum class ExpandMode : std::uint32_t {
        Default,        ///< To the front pair if there is one, else over all speakers.
        Center,         ///< Mono to the front centre if there is one, else as Default.
        FrontLeftRight, ///< As Default.
        Surround,       ///< Over all speakers; stereo keeps its sides.
    };

    /// Null if either mask is 0.
    static std::unique_ptr<GenericChannelConverter> create(std::uint32_t source_mask, std::uint32_t target_mask,
                                                           ExpandMode mode);
    virtual ~GenericChannelConverter() = default;

    /// Converts all whole frames of the input into a separate buffer, and tells in the fill mask which channels of the
    /// output hold data now; the others are for the caller to clear.
    ///
    /// Fails without touching anything if the output is too small, and with a fill mask of 0 if the target has no
    /// speaker for one side of a stereo source.
    [[nodiscard]] bool convert(std::span<const std::int16_t> input, std::span<std::int16_t> output,
                               std::uint32_t& fill_mask) const;

    std::uint32_t source_mask() const { return m_source_mask; }
    std::uint32_t target_mask() const { return m_target_mask; }
    ExpandMode expand_mode() const { return m_expand_mode; }

protected:
    GenericChannelConverter(std::uint32_t source_mask, std::uint32_t target_mask, ExpandMode mode);

    virtual void convert_frames(const std::int16_t* input, std::int16_t* output, std::size_t frames) const = 0;
    virtual bool can_convert() const { return true; }

    std::uint32_t m_fill_mask = 0;
    const std::uint32_t m_source_mask;
    const std::uint32_t m_target_mask;
    const ExpandMode m_expand_mode;
    const std::size_t m_source_channels;
    const std::size_t m_target_channels;
};

} // namespace com::zentravox::audio
