/*
 * Spreads a source's frames over the speakers of a block. The converter is kept from call to call,
 * and built anew once the source mask, the target mask or the mono mode differs from what it was
 * made for.
 */
#include "audio/playback/mix/speaker_mapper.hpp"

#include <utility>

#include "log/log.hpp"

namespace com::zentravox::audio::playback {

GenericChannelConverter::ExpandMode MonoSoundDestinationToExpandMode(MonoSoundDestination destination) {
    using enum GenericChannelConverter::ExpandMode;
    switch (destination) {
        case MonoSoundDestination::all_speakers: return Surround;
        case MonoSoundDestination::front_center: return Center;
        case MonoSoundDestination::front_left_and_right: return FrontLeftRight;
    }
    Log::assertion_failed("false");
}

void Speaker_Mapper::convert(std::span<const std::int16_t> source, std::uint32_t source_mask,
                             MonoSoundDestination destination, Sound_Block& out) {
    const auto mode = MonoSoundDestinationToExpandMode(destination);
    const bool fits = m_channel_converter && m_channel_converter->source_mask() == source_mask &&
                      m_channel_converter->target_mask() == out.layout.m_Mask &&
                      m_channel_converter->expand_mode() == mode;
    if (!fits) m_channel_converter = GenericChannelConverter::create(source_mask, out.layout.m_Mask, mode);

    if (!m_channel_converter) {
        // Without a converter nothing is written, and the empty mask marks every channel as
        // unfilled.
        out.fill_mask = 0;
    } else if (!m_channel_converter->convert(source, out.samples, out.fill_mask) &&
               !std::exchange(m_reported_failure, true)) {
        // The exchange runs only when a conversion fails, and nothing clears the flag, so a mapper
        // logs this once.
        Log::logging("Error up- or downmixing channels.", LogLevel_ERROR, playback_log_channel);
    }
}

} // namespace com::zentravox::audio::playback
