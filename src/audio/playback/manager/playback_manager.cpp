/*
 * Keeps track of which connection plays on which device, and renders a device's mix on request.
 * Registration creates an item and a leaf in the device's mixer; the first leaf creates the mixer
 * and the last one to go removes it. Two locks divide the state: one for the registrations, taken
 * first, and one for the mixers, released while a mixer renders. Comfort-noise settings come back
 * from the engine through on_device_dsp_computed() and go on to the mixer as text.
 */
#include "audio/playback/manager/playback_manager.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "audio/common/connection_audio.hpp"
#include "audio/playback/manager/device_mixer.hpp"
#include "log/log.hpp"
#include "strings/number.hpp"

namespace com::zentravox::audio {
namespace {

constexpr bool narrowband = false;
constexpr bool enhance_speex = true;

struct Jitter_Value {
    std::string_view key;
    bool (DecodeManager::*read)(std::uint64_t, std::uint16_t, int*) const;
};

constexpr std::array jitter_values{
    Jitter_Value{"requested_drops", &DecodeManager::getRequestedDrops},
    Jitter_Value{"requested_interpolations", &DecodeManager::getRequestedInterpolations},
    Jitter_Value{"unrequested_iterpolations", &DecodeManager::getUnrequestedInterpolations}, // Hosts spell it so.
};

// Writes what the noise stage can read back: true becomes "true", which is_switched_on() accepts,
// and -60 becomes "-60.000000".
std::string setting_text(Device_Config_Value value) {
    constexpr int decimals = 6;
    if (const bool* on = std::get_if<bool>(&value)) return *on ? "true" : "false";
    return strings::Number::toFixed(std::get<float>(value), decimals);
}

} // namespace

Playback_Manager::Playback_Manager(Playback_Callbacks callbacks, const Clock& clock)
    : m_engine(m_decode_manager, std::move(callbacks), std::bind_front(&Playback_Manager::on_device_dsp_computed, this),
               clock),
      m_decode_manager(&m_engine, narrowband, enhance_speex, clock) {}

Playback_Manager::~Playback_Manager() {
    m_engine.stop(); // Its thread uses the mixers and, through the connections, everything else.
    for (const auto& [device, mixer] : m_device_mixer) ZVX_ASSERT(!mixer->busy(), playback_log_channel);
}

Error Playback_Manager::register_device(Playback_Base*& engine, DecodeManager*& decoders,
                                        I_Connection_Audio* connection, const Device_Ident& device,
                                        bool follows_default) {
    const std::lock_guard lock(m_registration_mutex);
    engine = nullptr;
    decoders = nullptr;
    if (m_playback_items.contains(connection)) return Error::server_connection_handler_has_a_device_registered;
    // The engine must know the connection before its leaf exists, because a render may ask for its
    // sound as soon as attach() returns. A failure here leaves no item behind, and both outputs
    // stay null.
    if (const Error error = m_engine.register_server_connection_handler(connection)) return error;

    attach(m_playback_items[connection] = {connection->getSCBodyID(), device, follows_default});
    engine = &m_engine;
    decoders = &m_decode_manager;
    return Error::ok;
}

// Returns the device it was on, or an empty one if the connection was not registered. The
// extracted node keeps the item alive for detach(). If the device is being rendered, the leaf
// stays until that render ends; an error from the engine in the meantime just makes it silent.
Device_Ident Playback_Manager::unregister_device(I_Connection_Audio* connection) {
    const std::lock_guard lock(m_registration_mutex);
    const auto entry = m_playback_items.extract(connection);
    if (!entry) return {};
    const PlaybackItem& item = entry.mapped();
    m_engine.unregister_server_connection_handler(item.m_connection_id);
    detach(item);
    return item.m_device;
}

void Playback_Manager::switch_default_device(const Device_Ident& device) {
    const std::lock_guard lock(m_registration_mutex);
    for (auto& [connection, item] : m_playback_items) {
        // Only devices of the same mode are followed, and a connection that chose its device
        // explicitly stays there.
        if (!item.m_follows_default || item.m_device.mode != device.mode) continue;
        // detach() finds the mixer through m_device, so it has to run before the new device is
        // stored.
        detach(item);
        item.m_device = device;
        attach(item);
    }
}

void Playback_Manager::attach(const PlaybackItem& item) {
    const std::lock_guard lock(m_mixer_mutex);
    get_create_device_mixer(item.m_device).add_sound_channel(item.m_connection_id);
}

void Playback_Manager::detach(const PlaybackItem& item) {
    const std::lock_guard lock(m_mixer_mutex);
    // Used without a check for the end: each stored item has been through attach() with this same
    // device. A busy mixer does not count as unused, so it outlives this call and
    // fill_sound_buffer() erases it.
    const auto entry = m_device_mixer.find(item.m_device);
    entry->second->remove_sound_channel(item.m_connection_id);
    if (entry->second->unused()) m_device_mixer.erase(entry);
}

// The caller holds m_mixer_mutex. A new mixer starts with comfort noise off and at its default
// level until on_device_dsp_computed() brings other values.
Device_Mixer_Info& Playback_Manager::get_create_device_mixer(const Device_Ident& device) {
    if (const auto entry = m_device_mixer.find(device); entry != m_device_mixer.end()) return *entry->second;
    return *m_device_mixer.emplace(device, std::make_unique<Device_Mixer_Info>(m_engine)).first->second;
}

Error Playback_Manager::fill_sound_buffer(const Device_Ident& device, const SpeakerChannelInfo& layout,
                                          std::int16_t* samples, int frames, std::uint32_t& fill_mask) {
    // Cleared first, so that each early return reports no channel with sound.
    fill_mask = 0;
    std::unique_lock lock(m_mixer_mutex);
    const auto entry = m_device_mixer.find(device);
    if (entry == m_device_mixer.end()) return Error::no_playback_device_available;
    Device_Mixer_Info& mixer = *entry->second;
    if (mixer.busy()) return Error::ok; // Two renders at once would share its buffers, so the second stays empty.

    // The busy mark replaces the lock during the render: detach() does not erase a busy mixer, and
    // changes to other devices do not invalidate a map iterator, so `mixer` and `entry` stay
    // valid.
    mixer.begin_render();
    lock.unlock();
    // Declared after `lock`, so it runs before the lock's destructor, which then releases what is
    // taken again here. It also removes the mixer if its last connection left during the render.
    const Scope_Exit end_render([&] {
        lock.lock();
        mixer.end_render();
        if (mixer.unused()) m_device_mixer.erase(entry);
    });
    Sound_Block out = Sound_Block::over(samples, frames, layout);
    mixer.render(out);
    fill_mask = out.fill_mask;
    // Enabled comfort noise fills a silent period and sets the mask, so the error means that the
    // noise is off as well.
    return fill_mask != 0 ? Error::ok : Error::there_is_no_sound_data_for_this_period;
}

bool Playback_Manager::device_registered(const Device_Ident& device) const {
    return !get_all_sch_for_device(device).empty();
}

Device_Registration_State Playback_Manager::get_device_registration_state(const Device_Ident& device) const {
    Device_Registration_State state;
    const std::lock_guard lock(m_registration_mutex);
    for (const auto& [connection, item] : m_playback_items) {
        if (item.m_device != device) continue;
        (item.m_follows_default ? state.has_default_registration : state.has_explicit_registration) = true;
    }
    return state;
}

Current_Device Playback_Manager::get_current_device(I_Connection_Audio* connection) const {
    const std::lock_guard lock(m_registration_mutex);
    const auto entry = m_playback_items.find(connection);
    if (entry == m_playback_items.end()) return {.error = Error::no_playback_device_available};
    return {Error::ok, entry->second.m_device, entry->second.m_follows_default};
}

std::set<I_Connection_Audio*> Playback_Manager::get_all_sch_for_device(const Device_Ident& device) const {
    std::set<I_Connection_Audio*> connections;
    const std::lock_guard lock(m_registration_mutex);
    for (const auto& [connection, item] : m_playback_items) {
        if (item.m_device == device) connections.insert(connection);
    }
    return connections;
}

std::vector<I_Connection_Audio*> Playback_Manager::set_temp_enabled_state(const Device_Ident& device, bool enabled) {
    std::vector<I_Connection_Audio*> changed;
    const std::lock_guard lock(m_registration_mutex);
    for (auto& [connection, item] : m_playback_items) {
        // The field says disabled and the parameter says enabled, so equal values mean a change.
        // With enabled = false, an item at false becomes true and is returned; one already at true
        // is skipped.
        if (item.m_device != device || item.m_temp_disabled_state != enabled) continue;
        item.m_temp_disabled_state = !enabled;
        changed.push_back(connection);
    }
    return changed;
}

void Playback_Manager::update_device_config_value(I_Connection_Audio* connection, std::string_view key) {
    // The registration lock is released again before the engine is called, so the engine's work
    // does not hold up registrations.
    const Current_Device current = get_current_device(connection);
    if (!current.error) m_engine.update_device_config_value(current.device_ident, key);
}

void Playback_Manager::on_device_dsp_computed(const Device_Ident& device, std::string_view key,
                                              Device_Config_Value value) {
    const std::string text = setting_text(value);
    const std::lock_guard lock(m_mixer_mutex);
    const auto entry = m_device_mixer.find(device);
    // Values for a device without a mixer are dropped; a setting alone does not create one.
    if (entry != m_device_mixer.end()) entry->second->set_post_dsp_config_value(key, text);
}

Error Playback_Manager::get_jitter_buffer_value_as_int(std::uint64_t connection_id, std::uint16_t client_id,
                                                       std::string_view key, int* result) const {
    const auto value = std::ranges::find(jitter_values, key, &Jitter_Value::key);
    if (value == jitter_values.end()) return Error::invalid_parameter;
    // Calls the getter that the table pairs with the key. An unknown key has already returned and
    // leaves `result` untouched.
    return (m_decode_manager.*value->read)(connection_id, client_id, result) ? Error::ok : Error::invalid_client_id;
}

} // namespace com::zentravox::audio
