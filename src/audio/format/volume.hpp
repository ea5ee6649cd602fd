#pragma once

#include <string_view>

#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// This level, and anything below it, is silence.
inline constexpr float silence_db = -200;

/// The most that a setting may amplify.
inline constexpr float max_volume_db = 30;

float volume_to_db(float factor);
float db_to_volume(float decibels);

/// Refuses NaN and levels above max_volume_db, and then leaves the factor alone.
Error db_to_volume(float decibels, float& factor);

/// As above, for a level written as a decimal number.
Error db_to_volume(std::string_view decibels, float& factor);

} // namespace com::zentravox::audio
