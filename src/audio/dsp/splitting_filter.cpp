/*
 * Splits and rejoins one channel with WebRTC's filters: three float bands through a filter bank,
 * or two 16-bit bands through a pair of mirror filters. Both ways carry history between calls, so
 * each channel needs its own object and its blocks must come in order.
 */
#include "audio/dsp/splitting_filter.hpp"

#include <common_audio/signal_processing/include/signal_processing_library.h>
#include <modules/audio_processing/three_band_filter_bank.h>

#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

using Band_Views = std::array<rtc::ArrayView<float>, Splitting_Filter::bands>;

/// The size of the library's work arrays.
constexpr std::size_t longest_mirror_band = 320;

Band_Views bands_of(Splitting_Filter::Block split) {
    Band_Views views;
    const std::size_t frames = split.size() / views.size();
    // The views point into the caller's block, so the bank reads and writes it without a copy;
    // with 480 samples, band 1 covers 160 to 319.
    for (std::size_t band = 0; band < views.size(); ++band) views[band] = {&split[band * frames], frames};
    return views;
}

bool are_halves(std::size_t full, std::size_t low, std::size_t high) {
    return low == high && low + high == full && low <= longest_mirror_band;
}

} // namespace

// These are defaulted here because destroying the filter bank needs its full type, which the
// header only declares.
Splitting_Filter::Splitting_Filter() = default;
Splitting_Filter::Splitting_Filter(Splitting_Filter&&) noexcept = default;
Splitting_Filter::~Splitting_Filter() = default;

void Splitting_Filter::ThreeBandsAnalysis(Const_Block full, Block split) {
    const Band_Views views = bands_of(split);
    filter_bank().Analysis({full.data(), full.size()}, views);
}

void Splitting_Filter::ThreeBandsSynthesis(Block split, Block full) {
    const Band_Views views = bands_of(split);
    filter_bank().Synthesis(views, {full.data(), full.size()});
}

void Splitting_Filter::TwoBandsAnalysis(std::span<const std::int16_t> full, std::span<std::int16_t> low,
                                        std::span<std::int16_t> high) {
    ZVX_ASSERT(are_halves(full.size(), low.size(), high.size()));
    // The library is given only the full length and takes the bands' sizes from it, hence the
    // check above.
    WebRtcSpl_AnalysisQMF(full.data(), full.size(), low.data(), high.data(), m_analysis[0].data(),
                          m_analysis[1].data());
}

void Splitting_Filter::TwoBandsSynthesis(std::span<const std::int16_t> low, std::span<const std::int16_t> high,
                                         std::span<std::int16_t> full) {
    ZVX_ASSERT(are_halves(full.size(), low.size(), high.size()));
    // Unlike the analysis, this call takes the length of one band. Its own history keeps the two
    // directions from disturbing each other.
    WebRtcSpl_SynthesisQMF(low.data(), high.data(), low.size(), full.data(), m_synthesis[0].data(),
                           m_synthesis[1].data());
}

webrtc::ThreeBandFilterBank& Splitting_Filter::filter_bank() {
    // Made on first use, so an object that only splits into two bands never holds a bank.
    if (!m_filter_bank) m_filter_bank = std::make_unique<webrtc::ThreeBandFilterBank>();
    return *m_filter_bank;
}

} // namespace com::zentravox::audio
