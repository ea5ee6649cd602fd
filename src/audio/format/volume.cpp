/*
 * Converts between amplitude factors and decibels, with silence_db standing for a factor of 0 in
 * both directions.
 */
#include "audio/format/volume.hpp"

#include <cmath>
#include <numbers>
#include <sstream>

#include "log/log.hpp"
#include "strings/number.hpp"

namespace com::zentravox::audio {

float volume_to_db(float factor) {
    // The logarithm of 0 would be minus infinity.
    if (factor == 0) return silence_db;
    // Squaring drops the sign and makes this 20 times the decimal logarithm: 0.5 gives about
    // -6.02.
    return 10 * std::log(factor * factor) / std::numbers::ln10_v<float>;
}

float db_to_volume(float decibels) {
    if (decibels <= silence_db) return 0;
    // For example, -20 gives the root of 0.01, which is 0.1.
    return std::sqrt(std::pow(10.0F, decibels * 0.1F));
}

Error db_to_volume(float decibels, float& factor) {
    // NaN compares false with any limit, so it needs its own test.
    if (std::isnan(decibels) || decibels > max_volume_db) {
        std::ostringstream message;
        message << "decibel_to_volume invalid value " << decibels;
        Log::logging(message.str(), LogLevel_WARNING, "AudioHelpers");
        return Error::invalid_parameter_size;
    }
    factor = db_to_volume(decibels);
    return Error::ok;
}

Error db_to_volume(std::string_view decibels, float& factor) {
    const auto value = strings::Number::parse<float>(decibels);
    return value ? db_to_volume(*value, factor) : Error::convert_error;
}

} // namespace com::zentravox::audio
