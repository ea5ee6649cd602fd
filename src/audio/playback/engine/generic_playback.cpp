/*
 * Sends calls made for a connection to that connection's record, and runs the playback thread that
 * keeps house for the records. A call finds its record under m_mutex, takes a shared reference,
 * and works on it after that lock is gone. The thread waits up to 10 ms between passes. In a pass
 * it answers requests for device settings, lets registered records clean up, completes shutdowns
 * that have ended, and frees unregistered records that nobody uses any more. m_mutex guards the
 * map and the list of unregistered records, while m_requests_mutex guards the stop flag and the
 * waiting requests.
 */
#include "audio/playback/engine/generic_playback.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <utility>

#include "audio/format/volume.hpp"
#include "audio/playback/engine/server_connection_data.hpp"
#include "common/files/file_helpers.hpp"
#include "common/threads/thread_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Log_Channel logger{"Playback"};
// A pause between passes, not a period: if a pass takes 3 ms, the next one starts about 13 ms
// after it did.
constexpr std::chrono::milliseconds housekeeping_interval{10};

// The weak reference may outlive its connection, and then nobody is left to tell. Otherwise the
// locked pointer keeps the connection alive through the call. A stale shutdown is logged, then
// completed in the same way as a drained one.
void complete_shutdown(const playback::Server_Connection_Data::Ended_Shutdown& shutdown) {
    const auto connection = shutdown.connection.lock();
    if (!connection) return;
    if (shutdown.stale) logger.error("Stale graceful playback detected, terminating forcefully");
    connection->playbackShutdownComplete();
}

} // namespace

// Members are built in the order of their declaration, and m_thread comes last there. Its first
// pass may begin at once, so a member declared after it could be used before it exists.
GenericPlayback::GenericPlayback(DecodeManager& decoders, Playback_Callbacks callbacks, Device_Dsp_Callback device_dsp,
                                 const Clock& clock)
    : m_decoders(decoders),
      m_callbacks(std::move(callbacks)),
      m_device_dsp(std::move(device_dsp)),
      m_clock(clock),
      m_thread(ThreadSpawn(this, &GenericPlayback::thread_home)) {}

GenericPlayback::~GenericPlayback() {
    stop();
    ZVX_ASSERT(m_sender_context_map.empty(), logger.name);
}

void GenericPlayback::stop() {
    {
        // Setting the flag under the mutex of the waiting thread keeps the notification from
        // slipping in between that thread's check and its sleep. The lock must be gone before the
        // join, because the thread needs it to wake up and leave.
        const std::lock_guard lock(m_requests_mutex);
        m_stop = true;
    }
    m_stopping.notify_one();
    m_thread.join();
}

// The returned reference keeps the record alive after the lock is released, even if another thread
// unregisters the connection meanwhile. Null means that the ID is not registered.
std::shared_ptr<GenericPlayback::Record> GenericPlayback::find(Connection_ID id) const {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_sender_context_map.find(id);
    return entry == m_sender_context_map.end() ? nullptr : entry->second;
}

// Copying the references lets callers walk the records without m_mutex. Connections may come and
// go during the walk; one that is unregistered meanwhile still exists, but is already
// disconnected.
GenericPlayback::Records GenericPlayback::registered() const {
    Records records;
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, record] : m_sender_context_map) records.push_back(record);
    return records;
}

template <class Operation, class... Arguments>
Error GenericPlayback::with_connection(Connection_ID id, Operation operation, Arguments&&... arguments) {
    const auto record = find(id);
    if (!record) return Error::invalid_server_connection_handler_id;
    // Arguments are passed on as lvalues, not forwarded, so an operation that takes a `float&` or
    // a `Sound_Block&` writes into the caller's own object. Operations without a result count as
    // ok once the record was found.
    if constexpr (std::is_void_v<std::invoke_result_t<Operation, Record&, Arguments&...>>) {
        std::invoke(operation, *record, arguments...);
        return Error::ok;
    } else {
        return std::invoke(operation, *record, arguments...);
    }
}

Error GenericPlayback::register_server_connection_handler(I_Connection_Audio* connection) {
    const Connection_ID id = connection->getSCBodyID();
    const auto record = std::make_shared<Record>(*connection, m_decoders, m_callbacks);
    std::unique_lock lock(m_mutex);
    // try_emplace leaves an existing entry alone, so a second registration cannot replace a record
    // that is playing. The new record is then simply dropped, and the lock is released before
    // logging.
    if (m_sender_context_map.try_emplace(id, record).second) return Error::ok;
    lock.unlock();
    logger.error("registerDevice() ServerConnection already registered");
    return Error::could_not_open_playback_device;
}

Error GenericPlayback::unregister_server_connection_handler(Connection_ID id) {
    // Disconnecting comes first and without m_mutex, because it reports ended talkers to the
    // connection, which may call the engine from there. If two threads get this far with the same
    // ID, only one of them extracts an entry, so the record is listed once.
    if (const Error error = with_connection(id, &Record::disconnect)) return error;
    const std::lock_guard lock(m_mutex);
    if (auto entry = m_sender_context_map.extract(id)) m_unregistered.push_back(std::move(entry.mapped()));
    return Error::ok;
}

Error GenericPlayback::temp_disable(Connection_ID id) {
    return with_connection(id, &Record::temp_disable);
}

Error GenericPlayback::temp_enable(Connection_ID id) {
    return with_connection(id, &Record::temp_enable);
}

// An unknown connection counts as complete, so whoever polls this does not wait forever for one
// that has been unregistered.
bool GenericPlayback::is_shutdown_complete(Connection_ID id) {
    const auto record = find(id);
    return !record || record->is_shutdown_complete();
}

Error GenericPlayback::fill_sound_buffer(Connection_ID id, std::int16_t* samples, int frames,
                                         const SpeakerChannelInfo& layout, std::uint32_t& fill_mask) {
    Sound_Block out = Sound_Block::over(samples, frames, layout);
    const Error error = with_connection(id, &Record::render, out);
    // The mask is handed back even on an error. If no record was found, it is still the one that
    // the block started with.
    fill_mask = out.fill_mask;
    return error;
}

bool GenericPlayback::add_sender(Connection_ID id, New_Sender sender) {
    // A client's level may be stored above what can be played. Refusing it would silence that client.
    float volume = 0;
    if (db_to_volume(std::min(sender.volume_db, max_volume_db), volume)) return false;
    const auto record = find(id);
    return record && record->add_sender(std::move(sender), volume);
}

Error GenericPlayback::handle_client_left_visibility(Connection_ID id, int client_id) {
    return with_connection(id, &Record::handle_client_left_view, static_cast<std::uint16_t>(client_id));
}

Error GenericPlayback::set_client_priority_speaker(Connection_ID id, std::uint16_t client_id, bool on) {
    return with_connection(id, &Record::set_client_priority_speaker, client_id, on);
}

Error GenericPlayback::set_client_volume_modifier(Connection_ID id, std::uint16_t client_id, float db) {
    // The factor starts at the loudest that is allowed, which is what a refused level applies if
    // the conversion leaves it untouched. NaN is no level at all, so it returns before the
    // client's volume is changed. Otherwise the refusal is reported ahead of an unknown
    // connection.
    float factor = db_to_volume(max_volume_db);
    const Error refusal = db_to_volume(db, factor);
    if (std::isnan(db)) return refusal;
    const Error error = with_connection(id, &Record::set_client_volume_modifier, client_id, factor);
    return refusal ? refusal : error;
}

Error GenericPlayback::set_priority_speaker_dimm_factor(Connection_ID id, float db) {
    float factor = 0;
    if (const Error error = db_to_volume(db, factor)) return error;
    return with_connection(id, &Record::set_priority_speaker_dimm_factor, factor);
}

Error GenericPlayback::toggle_echo_reduction_ducking(Connection_ID id, bool on) {
    return with_connection(id, &Record::toggle_echo_reduction_ducking, on);
}

Error GenericPlayback::get_config_value_as_float(Connection_ID id, std::string_view key, float& result) {
    return with_connection(id, &Record::get_config_value_as_float, key, result);
}

Error GenericPlayback::set_config_value(Connection_ID id, std::string_view key, std::string_view value) {
    return with_connection(id, &Record::set_config_value, key, value);
}

// Only notes the request. The playback thread works the value out in a later pass, from the
// settings that the connections have by then, so the caller never waits for the device callback.
void GenericPlayback::update_device_config_value(const Device_Ident& device, std::string_view key) {
    const std::lock_guard lock(m_requests_mutex);
    m_device_config_requests.try_emplace(std::string(key), device);
}

// The handle is thrown away, so the caller cannot pause, place or close this wave. It does not
// loop, and it gets no rolloff hook.
Error GenericPlayback::play_wave_file(Connection_ID id, const char* path) {
    Wave_Handle unused = 0;
    return play_wave_file_handle_internal(id, path, false, &unused, false);
}

Error GenericPlayback::play_wave_file_handle(Connection_ID id, const char* path, bool loop, Wave_Handle* handle) {
    return play_wave_file_handle_internal(id, path, loop, handle, true);
}

Error GenericPlayback::play_wave_file_handle_internal(Connection_ID id, const char* path, bool loop,
                                                      Wave_Handle* handle, bool with_handle) {
    if (!handle || !path) return Error::invalid_parameter;
    // The file is checked before the connection is looked up, so a missing file is reported as
    // such even for an unknown ID.
    if (!CustomFileHelpers::fileExists(path)) return Error::file_not_found;
    return with_connection(id, &Record::play_wave_file_handle, file_io(), path, loop, with_handle, *handle);
}

ASyncFileIOThread& GenericPlayback::file_io() {
    // Waves may be started from several threads at once. call_once makes one object for them, and
    // holds the others back until it can be used.
    std::call_once(m_file_io_started, [this] { m_file_io = std::make_unique<ASyncFileIOThread>(); });
    return *m_file_io;
}

Error GenericPlayback::pause_wave_file_handle(Connection_ID id, Wave_Handle handle, bool pause) {
    return with_connection(id, &Record::pause_wave_file_handle, handle, pause);
}

Error GenericPlayback::close_wave_file_handle(Connection_ID id, Wave_Handle handle) {
    return with_connection(id, &Record::close_wave_file_handle, handle);
}

Error GenericPlayback::update_3D_attributes(Connection_ID id, std::uint16_t client_id, const ZVX_VECTOR& position) {
    return with_connection(id, &Record::update_3D_attributes, client_id, position);
}

Error GenericPlayback::set_3D_wave_attributes(Connection_ID id, Wave_Handle handle, const ZVX_VECTOR* position) {
    if (!position) return Error::invalid_parameter;
    return with_connection(id, &Record::set_3D_wave_attributes, handle, *position);
}

Error GenericPlayback::set_3D_listener_attributes(Connection_ID id, const ZVX_VECTOR* position,
                                                  const ZVX_VECTOR* forward, const ZVX_VECTOR* up) {
    return with_connection(id, &Record::set_3D_listener_attributes, position, forward, up);
}

Error GenericPlayback::set_3D_settings(Connection_ID id, float distance_factor, float rolloff_scale) {
    return with_connection(id, &Record::set_3D_settings, distance_factor, rolloff_scale);
}

// The stop flag is looked at only between passes, so a pass that has begun is finished before
// stop() returns.
void GenericPlayback::thread_home() {
    ThreadHelper::setThreadName("zvx playback");
    ThreadHelper::setThreadPriorityAboveNormal();
    while (wait_for_next_pass()) {
        serve_device_config_requests();
        for (const auto& record : registered()) {
            // No lock is held here: completing a shutdown unregisters the connection.
            if (const auto shutdown = record->cleanup(m_clock.now())) complete_shutdown(*shutdown);
        }
        // This comes after the loop, whose copied references are gone by now. A record that was
        // unregistered while its shutdown was completed can therefore be freed in the same pass,
        // unless another thread is still using it.
        release_unregistered();
    }
}

bool GenericPlayback::wait_for_next_pass() {
    std::unique_lock lock(m_requests_mutex);
    // wait_for returns the value of m_stop, hence the negation: a time-out gives false and so
    // another pass, a stop gives true and ends the loop. A flag that was set before the wait ends
    // it at once.
    return !m_stopping.wait_for(lock, housekeeping_interval, [this] { return m_stop; });
}

void GenericPlayback::serve_device_config_requests() {
    std::unique_lock lock(m_requests_mutex);
    // The waiting requests are swapped out, so the device callback runs without the lock and may
    // ask for settings again. Such new requests wait for the next pass.
    const auto requests = std::exchange(m_device_config_requests, {});
    lock.unlock();
    for (const auto& [key, device] : requests) {
        if (const auto value = compute_device_config_value(key)) m_device_dsp(device, key, *value);
    }
}

/// Every connected connection counts, whichever device it plays on: any can switch the noise on, and the loudest wins.
std::optional<Device_Config_Value> GenericPlayback::compute_device_config_value(std::string_view key) const {
    bool enabled = false;
    std::optional<float> volume_db;
    // Two connected connections, one switched off at -20 dB and one switched on at -40 dB, give
    // enabled as true and a volume of -20 dB, provided that silence_db is lower.
    for (const auto& record : registered()) {
        const auto noise = record->comfort_noise();
        if (!noise) continue;
        enabled |= noise->enabled;
        volume_db = std::max(volume_db.value_or(silence_db), noise->volume_db);
    }
    if (key == playback::comfort_noise_enabled_key) return enabled;
    // With no connected connection there is no volume to give, and the device callback is not
    // called. The enabled key still gets an answer then, which is false.
    if (key == playback::comfort_noise_volume_key && volume_db) return *volume_db;
    return std::nullopt;
}

void GenericPlayback::release_unregistered() {
    Records unused; // Freed after the lock.
    const std::lock_guard lock(m_mutex);
    for (auto& record : m_unregistered) {
        // A count of one means that only this list holds the record. It cannot rise again, because
        // the record has left the map in which find() and registered() look.
        if (record.use_count() == 1) unused.push_back(std::move(record));
    }
    // Moving a record out leaves a null pointer in its place, and these are dropped here.
    std::erase(m_unregistered, nullptr);
}

} // namespace com::zentravox::audio
