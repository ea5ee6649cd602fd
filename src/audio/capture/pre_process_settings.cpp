/*
 * Makes the pre-processor's settings readable and writable as text under their names. `get` and
 * `set` look the name up in one constant table, whose entries pair it with a function for each
 * direction. The setters check the text before they store anything, so a refused value leaves the
 * setting as it was. An unknown name and text that cannot be parsed give the same error.
 */
#include "audio/capture/pre_process_settings.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/capture/level_meter.hpp"
#include "audio/dsp/vox_apm.hpp"
#include "strings/number.hpp"

namespace com::zentravox::audio {
namespace {

using strings::Number;
using Settings = Pre_Process_Settings;

constexpr float default_activation_decibels = -40;
constexpr Error not_understood = Error::internal_preprocessor;

// Plain function pointers, not `std::function`, let the whole table be a compile-time constant;
// the lambdas in it must therefore capture nothing.
struct Setting {
    std::string_view name;
    std::string (*get)(const Settings&);
    Error (*set)(Settings&, std::string_view);
};

// The flag is a template argument because a lambda without captures could not otherwise know which
// member to use.
template <std::atomic<bool> Settings::*flag>
constexpr Setting on_off(std::string_view name) {
    return {name, [](const Settings& settings) -> std::string { return settings.*flag ? "true" : "false"; },
            [](Settings& settings, std::string_view text) {
                // Only the exact text "true" switches a flag on. Other text, such as "1" or
                // "True", switches it off and still returns ok.
                settings.*flag = text == "true";
                return Error::ok;
            }};
}

// The cast to unsigned lets one template print the enum `vad_mode` as well as the small integers.
template <auto number>
std::string get_integer(const Settings& settings) {
    return std::to_string(static_cast<unsigned>((settings.*number).load()));
}

// Parsed as a signed number, so that "-1" is refused as out of range and not as unreadable.
// `power_without_speech` is the upper bound: a mode with a higher value is refused until the bound
// is moved.
Error set_vad_mode(Settings& settings, std::string_view text) {
    const auto mode = Number::parse<std::int32_t>(text);
    if (!mode) return not_understood;
    if (*mode < 0 || *mode > static_cast<std::int32_t>(Vad_Mode::power_without_speech)) return Error::invalid_parameter;
    settings.vad_mode = static_cast<Vad_Mode>(*mode);
    return Error::ok;
}

Error set_extra_buffer_size(Settings& settings, std::string_view text) {
    const auto blocks = Number::parse<std::uint8_t>(text);
    if (!blocks) return not_understood;
    // At least one block is kept: "0" is stored as 1 and reads back as "1".
    settings.vad_extrabuffersize = std::max<std::uint8_t>(*blocks, 1);
    return Error::ok;
}

Error set_denoiser_level(Settings& settings, std::string_view text) {
    const auto level = Number::parse<std::uint8_t>(text);
    // A level above the highest gives the same error as unreadable text, unlike the range checks
    // of the mode and the likelihood.
    if (!level || *level > Apm_Config::highest_noise_suppression_level) return not_understood;
    settings.denoiser_level = *level;
    return Error::ok;
}

std::string get_activation_level(const Settings& settings) {
    return Number::toFixed(capture::power_to_decibels(settings.vad_power), 4);
}

// Hosts speak in decibels, but the setting is held as a power, the unit that the level meter
// returns. "-40" becomes 0.0001 * 0.0095 = 0.00000095, and `get_activation_level` turns it back.
Error set_activation_level(Settings& settings, std::string_view text) {
    const auto decibels = Number::parse<float>(text);
    if (!decibels || std::isnan(*decibels)) return not_understood;
    settings.vad_power = capture::decibels_to_power(*decibels);
    return Error::ok;
}

std::string get_likelihood(const Settings& settings) {
    return Number::toFixed(settings.vad_likelihood, 2);
}

Error set_likelihood(Settings& settings, std::string_view text) {
    const auto likelihood = Number::parse<float>(text);
    // NaN must be caught here, since both comparisons of the range check below are false for it
    // and would let it through.
    if (!likelihood || std::isnan(*likelihood)) return not_understood;
    if (*likelihood < 0 || *likelihood > 1) return Error::invalid_parameter;
    settings.vad_likelihood = *likelihood;
    return Error::ok;
}

// "aec" and "echo_canceling" share one flag, so setting either changes what both return. "name"
// can be read but not set.
constexpr std::array settings_by_name{
    Setting{"name", [](const Settings&) -> std::string { return "Zentravox Audio Capture Preprocessor"; },
            [](Settings&, std::string_view) { return not_understood; }},
    on_off<&Settings::aec>("aec"),
    on_off<&Settings::aec>("echo_canceling"),
    on_off<&Settings::agc>("agc"),
    on_off<&Settings::denoise>("denoise"),
    Setting{"denoiser_level", get_integer<&Settings::denoiser_level>, set_denoiser_level},
    on_off<&Settings::typing_suppression>("typing_suppression"),
    on_off<&Settings::vad>("vad"),
    Setting{"vad_mode", get_integer<&Settings::vad_mode>, set_vad_mode},
    Setting{"vad_extrabuffersize", get_integer<&Settings::vad_extrabuffersize>, set_extra_buffer_size},
    Setting{"vad_likelihood", get_likelihood, set_likelihood},
    Setting{"voiceactivation_level", get_activation_level, set_activation_level},
    // The speech detector cannot be switched off; hosts that try are not refused.
    Setting{"vad_rnn", [](const Settings&) -> std::string { return "true"; },
            [](Settings&, std::string_view) { return Error::ok; }},
};

} // namespace

Pre_Process_Settings::Pre_Process_Settings() : vad_power(capture::decibels_to_power(default_activation_decibels)) {}

// For an unknown name `value` keeps its old content, so callers must look at the error first.
Error Pre_Process_Settings::get(std::string_view name, std::string& value) const {
    const auto setting = std::ranges::find(settings_by_name, name, &Setting::name);
    if (setting == settings_by_name.end()) return not_understood;
    value = setting->get(*this);
    return Error::ok;
}

Error Pre_Process_Settings::set(std::string_view name, std::string_view value) {
    const auto setting = std::ranges::find(settings_by_name, name, &Setting::name);
    return setting == settings_by_name.end() ? not_understood : setting->set(*this, value);
}

} // namespace com::zentravox::audio
