#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "audio/format/generic_channel_converter.hpp"
#include "audio/playback/mix/sound_block.hpp"

namespace com::zentravox::audio::playback {

/// Where mono sound goes on a device with more than two speakers. The values are those of the setting.
enum class MonoSoundDestination : std::uint32_t { all_speakers = 0, front_center = 1, front_left_and_right = 2 };

GenericChannelConverter::ExpandMode MonoSoundDestinationToExpandMode(MonoSoundDestination destination);

/// Puts a source's frames onto the speakers of whatever block is asked for, keeping its converter while that fits.
class Speaker_Mapper {
public:
    /// Writes to the start of `out`, and sets its fill mask.
    void convert(std::span<const std::int16_t> source, std::uint32_t source_mask, MonoSoundDestination destination,
                 Sound_Block& out);

private:
    std::unique_ptr<GenericChannelConverter> m_channel_converter;
    bool m_reported_failure = false; ///< Layouts that do not go together fail in every period.
};

} // namespace com::zentravox::audio::playback
