/*
 * Reads and writes one connection's settings by text key, and takes the listener data for its 3D
 * sound. Each entry point locks m_render_mutex and then calls helpers that take no lock
 * themselves, so a helper may only run with that lock held. The voice levels and the ducking
 * switch meet in apply_voice_volume(), which works the volume out afresh from all of them, so they
 * may arrive in any order. Comfort-noise values are only stored here, and comfort_noise() hands
 * them out together.
 */
#include <string_view>

#include "audio/format/volume.hpp"
#include "audio/playback/engine/server_connection_data.hpp"
#include "audio/playback/mix/vector_math.hpp"
#include "log/log.hpp"
#include "strings/number.hpp"

// What the host sets for a connection as a whole.

namespace com::zentravox::audio::playback {
namespace {

constexpr Log_Channel logger{playback_log_channel};

constexpr std::string_view volume_modifier_key = "volume_modifier";
constexpr std::string_view ducking_key = "echo_reduction_ducking";
constexpr std::string_view wave_volume_key = "volume_factor_wave";
constexpr std::string_view mono_destination_key = "mono_speaker_destination";
constexpr std::string_view agc_key = "agc";
constexpr std::string_view agc_experimental_key = "agc_experimental_mode";

// Cannot fail: any text but "true" and "1", such as "TRUE" or an empty value, switches the setting
// off and still returns ok.
Error set_switch(auto& setting, std::string_view value) {
    setting = is_switched_on(value);
    return Error::ok;
}

ZVX_VECTOR or_zero(const ZVX_VECTOR* vector) {
    return vector ? *vector : ZVX_VECTOR{};
}

} // namespace

// Four keys can be read. The AGC and comfort-noise keys can be set but not read here; they end in
// invalid_parameter and leave `result` as it was.
Error Server_Connection_Data::get_config_value_as_float(std::string_view key, float& result) const {
    const std::lock_guard lock(m_render_mutex);
    if (key == volume_modifier_key) {
        result = m_volume_modifier.db;
    } else if (key == ducking_key) {
        result = m_echo_reduction_ducking.db;
    } else if (key == wave_volume_key) {
        // The wave level is kept only as the mixer's factor, so it is converted back and may
        // differ from the set value by rounding. The two levels above return the number that was
        // set.
        result = volume_to_db(m_wave_mixer.getVolume());
    } else if (key == mono_destination_key) {
        result = static_cast<float>(m_context.mono_destination.load());
    } else {
        logger.error("Tried to get value with an invalid ident");
        return Error::invalid_parameter;
    }
    return Error::ok;
}

Error Server_Connection_Data::set_config_value(std::string_view key, std::string_view value) {
    const std::lock_guard lock(m_render_mutex);
    if (key == volume_modifier_key) return set_voice_level(m_volume_modifier, value);
    if (key == ducking_key) return set_voice_level(m_echo_reduction_ducking, value);
    if (key == wave_volume_key) return set_wave_volume(value);
    if (key == mono_destination_key) return set_mono_destination(value);
    if (key == agc_key) return set_switch(m_context.m_agc_enabled, value);
    if (key == agc_experimental_key) return set_switch(m_context.m_agc_experimental_mode, value);
    if (key == comfort_noise_enabled_key) return set_switch(m_comfort_noise.enabled, value);
    if (key == comfort_noise_volume_key) return set_comfort_noise_volume(value);
    logger.error("Tried to set value with an invalid ident");
    return Error::invalid_parameter;
}

// The number is stored last, once the conversion to a factor has succeeded, so a refused level is
// never reported back as the current one.
Error Server_Connection_Data::set_voice_level(Level& level, std::string_view db) {
    const auto value = strings::Number::parse<float>(db);
    if (!value) return Error::convert_error;
    if (const Error error = db_to_volume(*value, level.factor)) return error;
    level.db = *value;
    apply_voice_volume();
    return Error::ok;
}

void Server_Connection_Data::toggle_echo_reduction_ducking(bool on) {
    const std::lock_guard lock(m_render_mutex);
    m_echo_reduction_ducking_active = on;
    apply_voice_volume();
}

// Multiplies the factors, which adds the levels in dB. With a modifier factor of 0.5 and a ducking
// factor of 0.4, the voices play at 0.2 while ducking is active and at 0.5 otherwise. A ducking
// level set while ducking is off is kept, but is not heard until
// toggle_echo_reduction_ducking(true).
void Server_Connection_Data::apply_voice_volume() {
    const float ducking = m_echo_reduction_ducking_active ? m_echo_reduction_ducking.factor : 1;
    const bool silent = m_voices.empty() && m_waves.empty();
    m_voices.channel().setVolume(m_volume_modifier.factor * ducking, silent);
}

Error Server_Connection_Data::set_wave_volume(std::string_view db) {
    float factor = 0;
    if (const Error error = db_to_volume(db, factor)) return error;
    m_wave_mixer.setVolume(factor, m_waves.empty());
    return Error::ok;
}

Error Server_Connection_Data::set_mono_destination(std::string_view value) {
    // Comparing the whole text first means that front() never meets an empty view and that "10" is
    // not taken for 1. After it, '2' - '0' gives 2.
    if (value != "0" && value != "1" && value != "2") return Error::invalid_parameter;
    m_context.mono_destination = static_cast<MonoSoundDestination>(value.front() - '0');
    return Error::ok;
}

// Keeps the level in dB and checks only that it is a number. The limit on loudness is met later,
// when Cng turns the level into a factor.
Error Server_Connection_Data::set_comfort_noise_volume(std::string_view db) {
    const auto value = strings::Number::parse<float>(db);
    if (!value) return Error::convert_error;
    m_comfort_noise.volume_db = *value;
    return Error::ok;
}

// Returns a copy made under the lock, so the switch and the level belong together, or nothing
// while the connection is not connected.
std::optional<Server_Connection_Data::Comfort_Noise> Server_Connection_Data::comfort_noise() const {
    const std::lock_guard lock(m_render_mutex);
    return is_connected() ? std::optional(m_comfort_noise) : std::nullopt;
}

// A null pointer counts as a zero vector. For the position that is the origin; for the two
// directions, which have no meaning at length zero, the default direction is handed over as the
// fallback.
void Server_Connection_Data::set_3D_listener_attributes(const ZVX_VECTOR* position, const ZVX_VECTOR* forward,
                                                        const ZVX_VECTOR* up) {
    constexpr SoundRender3DInfo defaults;
    const std::lock_guard lock(m_render_mutex);
    m_listener.m_Position = or_zero(position);
    m_listener.m_Forward = normalised(or_zero(forward), defaults.m_Forward);
    m_listener.m_Up = normalised(or_zero(up), defaults.m_Up);
}

void Server_Connection_Data::set_3D_settings(float distance_factor, float rolloff_scale) {
    const std::lock_guard lock(m_render_mutex);
    m_listener.m_DistanceFactor = distance_factor;
    m_listener.m_RolloffScale = rolloff_scale;
}

} // namespace com::zentravox::audio::playback
