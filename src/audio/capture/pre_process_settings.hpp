#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors/error.hpp"

namespace com::zentravox::audio {

/// What voice activation listens to.
enum class Vad_Mode : std::uint32_t {
    likelihood,           ///< The speech detector.
    power,                ///< The level meter.
    likelihood_and_power, ///< Both must agree.
    power_without_speech, ///< Behaves as `power`.
};

/// A pre-processor's settings, under the names that the host uses. Any thread may read and write them.
struct Pre_Process_Settings {
    Pre_Process_Settings();

    /// An unknown name gives `internal_preprocessor`.
    Error get(std::string_view name, std::string& value) const;

    /// An unknown or read-only name and an unreadable value give `internal_preprocessor`, a value out of range
    /// `invalid_parameter`. A switch is on only for exactly "true".
    Error set(std::string_view name, std::string_view value);

    std::atomic<bool> aec = false;
    std::atomic<bool> agc = false;
    std::atomic<bool> denoise = true;
    std::atomic<std::uint8_t> denoiser_level = 1;
    std::atomic<bool> typing_suppression = false;

    std::atomic<bool> vad = false;
    std::atomic<Vad_Mode> vad_mode = Vad_Mode::likelihood;
    /// The blocks of voice that must pass before talking starts; at least 1.
    std::atomic<std::uint8_t> vad_extrabuffersize = 2;
    /// The thresholds of the speech detector and of the level meter.
    std::atomic<float> vad_likelihood = 0.5F;
    std::atomic<float> vad_power;
};

} // namespace com::zentravox::audio
