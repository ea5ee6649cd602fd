#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/dsp/block_format.hpp"

namespace webrtc {
class ThreeBandFilterBank;
}

namespace com::zentravox::audio {

/// Splits one channel into frequency bands and joins them again, keeping the filters' history from block to block.
class Splitting_Filter {
public:
    static constexpr std::size_t bands = 3;

    /// A 48 kHz block, or its three bands one after the other.
    using Block = std::span<float, processing_frames>;
    using Const_Block = std::span<const float, processing_frames>;

    Splitting_Filter();
    Splitting_Filter(Splitting_Filter&&) noexcept;
    ~Splitting_Filter();

    void ThreeBandsAnalysis(Const_Block full, Block split);
    void ThreeBandsSynthesis(Block split, Block full);

    /// Each band has half the samples of `full`, and at most 320.
    void TwoBandsAnalysis(std::span<const std::int16_t> full, std::span<std::int16_t> low,
                          std::span<std::int16_t> high);
    void TwoBandsSynthesis(std::span<const std::int16_t> low, std::span<const std::int16_t> high,
                           std::span<std::int16_t> full);

private:
    using Mirror_Filter_State = std::array<std::array<std::int32_t, 6>, 2>;

    webrtc::ThreeBandFilterBank& filter_bank();

    Mirror_Filter_State m_analysis{};
    Mirror_Filter_State m_synthesis{};
    std::unique_ptr<webrtc::ThreeBandFilterBank> m_filter_bank;
};

} // namespace com::zentravox::audio
