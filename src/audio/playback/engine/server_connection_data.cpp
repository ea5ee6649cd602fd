/*
 * Keeps the sound of one connection in a tree, with talkers and waves as two branches under a root
 * mixer, and moves what has ended out of that tree in stages. A device's thread calls render(),
 * which mixes a period and retires finished talkers. The playback thread calls cleanup(), which
 * retires finished waves, decides whether a graceful shutdown is over, frees what was retired and
 * lets the remaining waves read on. The render lock guards the tree and the retired lists, and
 * m_rendering marks a pass even while that lock is let go around a hook.
 */
#include "audio/playback/engine/server_connection_data.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace com::zentravox::audio::playback {
namespace {

// Loops are let in beyond this limit but count towards it: with ten loops playing, another loop
// may start, while a wave that plays once is refused.
constexpr std::size_t max_waves = 10;
// Counted from the first cleanup() that sees the shutdown, not from the moment it was asked for.
constexpr std::chrono::milliseconds shutdown_time_out{5000};

/// Makes one of the host's hooks into a node's, with `ids` as its first arguments.
GenericSoundChannel::Render_Hook render_hook(const auto& hook, auto... ids) {
    if (!hook) return nullptr;
    // The hook is captured by reference and the IDs by value. The hook must therefore outlive the
    // node, as the engine's callbacks do, while the IDs may come from local variables.
    return [&hook, ids...](Sound_Block& block) {
        hook(ids..., block.samples.data(), block.frames(), block.channels(), block.layout.m_Channels.data(),
             &block.fill_mask);
    };
}

GenericSoundChannel::Rolloff_Hook rolloff_hook(const auto& hook, auto... ids) {
    if (!hook) return nullptr;
    return [&hook, ids...](float distance, float& gain) { hook(ids..., distance, &gain); };
}

Sender_Data::Edit_Hook edit_hook(const auto& hook, auto... ids) {
    if (!hook) return nullptr;
    return [&hook, ids...](std::span<std::int16_t> samples, int channels) {
        // Samples are interleaved, so 960 of them in 2 channels make 480 frames.
        hook(ids..., samples.data(), static_cast<int>(samples.size()) / channels, channels);
    };
}

} // namespace

// Nodes are relinked, not copied, so talkers and waves keep their addresses and nothing is freed
// here. Wave handles are counted upwards, so merge() finds no equal keys that it would have to
// leave behind.
void Server_Connection_Data::Retired::take(Retired& other) {
    senders.splice(senders.end(), other.senders);
    waves.merge(other.waves);
}

Server_Connection_Data::Server_Connection_Data(I_Connection_Audio& connection, DecodeManager& decoders,
                                               const Playback_Callbacks& callbacks)
    : m_callbacks(callbacks), m_context{connection.getSCBodyID(), decoders}, m_connection_audio(&connection) {
    m_root_mixer.addSoundChannel(m_voices.channel());
    m_root_mixer.addSoundChannel(m_wave_mixer);
    m_root_mixer.setPostRenderCallback(
        render_hook(callbacks.onEditMixedPlaybackVoiceDataEvent, m_context.connection_id));
}

// Uses m_connection_audio without a check. That holds because disconnect() empties the mix before
// it clears the pointer, and add_sender() refuses talkers afterwards: where the pointer is null,
// there is no talker to report.
void Server_Connection_Data::retire_senders(auto picks) {
    Voice_Mixer::Senders senders = m_voices.remove_if(picks);
    for (const Sender_Data& sender : senders) {
        sender.trigger_stopped_talking(*m_connection_audio);
        // A finished talker has given its decoder up, and the key may be a new talker's already.
        if (!sender.finished()) m_context.decoders.removeClient(m_context.connection_id, sender.key());
    }
    retired().senders.splice(retired().senders.end(), senders);
}

void Server_Connection_Data::retire_waves(auto picks) {
    for (auto next = m_waves.begin(); next != m_waves.end();) {
        // The iterator moves on before its entry is extracted, since an extracted entry no longer
        // leads to the next one in m_waves.
        const auto entry = next++;
        if (!picks(entry->first, *entry->second)) continue;
        m_wave_mixer.removeSoundChannel(entry->second->channel());
        retired().waves.insert(m_waves.extract(entry));
    }
}

void Server_Connection_Data::end_all_sound() {
    retire_senders([](const Sender_Data&) { return true; });
    retire_waves([](Wave_Handle, const Wave_Play_Data&) { return true; });
}

// The sound must end before the pointer is cleared, because ending a talker reports it to the
// connection. Taking the lock also means that no other thread is in the middle of a locked call to
// the connection when this returns.
void Server_Connection_Data::disconnect() {
    const std::lock_guard lock(m_render_mutex);
    end_all_sound();
    m_connection_audio = nullptr;
}

void Server_Connection_Data::temp_disable() {
    const std::lock_guard lock(m_render_mutex);
    m_temp_disabled = true;
    end_all_sound();
}

void Server_Connection_Data::temp_enable() {
    const std::lock_guard lock(m_render_mutex);
    m_temp_disabled = false;
}

void Server_Connection_Data::render(Sound_Block& out) {
    const std::lock_guard lock(m_render_mutex);
    // While the connection moves to another device, both may ask. The second gets no sound.
    if (m_rendering || !m_connection_audio) return;

    m_rendering = true;
    // Declared after the lock, so it runs while the lock is still held. Until then cleanup()
    // cannot see what was retired during the pass; from then on it may free it.
    const Scope_Exit end_pass([this] {
        m_rendering = false;
        m_retired.take(m_retired_in_pass);
    });
    m_root_mixer.renderTo(out, {&m_listener, &m_render_mutex});
    m_root_mixer.updateState();
    // A disconnect during the pass leaves no talkers behind, so this finds nothing to do in that
    // case.
    retire_senders([](const Sender_Data& sender) { return sender.finished(); });
}

std::optional<Server_Connection_Data::Ended_Shutdown> Server_Connection_Data::cleanup(Clock::time_point now) {
    Retired garbage; // Freed without the lock, for which a wave's last read may be waiting.
    std::vector<Wave_Play_Data*> waves;

    std::unique_lock lock(m_render_mutex);
    retire_waves([](Wave_Handle, const Wave_Play_Data& wave) { return wave.finished(); });
    // Must come before the retired sound is taken away, because check_shutdown() reads a filled
    // m_retired as the sign that sound has just ended. The other way round, a drained connection
    // would look silent from the start and run into the time-out.
    const auto shutdown = check_shutdown(now);
    garbage.take(m_retired);
    // The list lets the waves read after the lock is released, so that slow reading does not hold
    // up a device that wants to render.
    for (const auto& [handle, wave] : m_waves) waves.push_back(wave.get());
    const bool connected = is_connected();
    lock.unlock();

    // Another server, or this one later, gives the same IDs to other clients.
    if (!connected) m_gains.forget_remote_clients();
    // Waves are freed here and nowhere else, so these last even if they are closed meanwhile.
    for (Wave_Play_Data* wave : waves) wave->check_need_read_data();
    return shutdown;
}

std::optional<Server_Connection_Data::Ended_Shutdown> Server_Connection_Data::check_shutdown(Clock::time_point now) {
    if (!m_connection_audio || !m_connection_audio->isPlaybackShuttingDown()) {
        // A shutdown that is called off forgets its start, so a later one gets the full time
        // again.
        m_shutdown_seen.reset();
        return std::nullopt;
    }
    if (!m_shutdown_seen) m_shutdown_seen = now;
    // A connection that was silent from the start has completed its shutdown by itself.
    const bool drained = !m_retired.empty() && !has_sound_that_ends();
    // If the shutdown is first seen at 0 ms and a talker goes on, nothing is reported at 4990 ms,
    // but from 5000 ms on it ends as stale. If the last sound is retired at 800 ms, the next
    // cleanup() ends it as drained.
    if (!drained && now - *m_shutdown_seen < shutdown_time_out) return std::nullopt;
    // Without this, a connection that still says it is shutting down would be reported as stale
    // again in the very next pass.
    m_shutdown_seen.reset();
    return Ended_Shutdown{m_connection_audio->weak_reference(), !drained};
}

bool Server_Connection_Data::is_connected() const {
    // Relies on the order of the status values: those from STATUS_CONNECTED upwards count as
    // connected.
    return m_connection_audio && m_connection_audio->getConnectStatus() >= STATUS_CONNECTED;
}

// Loops are left out, as they would hold a shutdown up until the time-out. Paused waves that do
// not loop still count.
bool Server_Connection_Data::has_sound_that_ends() const {
    return !m_voices.empty() || std::ranges::any_of(m_waves, [](const auto& wave) { return !wave.second->looping(); });
}

bool Server_Connection_Data::is_shutdown_complete() const {
    const std::lock_guard lock(m_render_mutex);
    // Looks only at the sound, not at whether a shutdown was asked for, so an idle connection is
    // complete too.
    return !has_sound_that_ends();
}

bool Server_Connection_Data::add_sender(New_Sender sender, float volume) {
    // Both values are copied first, since the sender is moved from below and they are needed after
    // that.
    const Talker_Key key = sender.key;
    const bool priority_speaker = sender.priority_speaker;
    Voice_Mixer::Senders added;
    // The talker is built in a list of its own and without the lock, so its construction does not
    // delay a pass. If it is refused below, it is also freed after the lock, because the list was
    // declared before it.
    Sender_Data& talker =
        added.emplace_back(m_context, std::move(sender), volume, m_gains.gain_of(key, m_context.gain_mode()));
    install_hooks(talker);

    const std::lock_guard lock(m_render_mutex);
    if (m_temp_disabled || !m_connection_audio) return false;
    // The key's last burst may have ended in the running pass. The host must hear of that before this start.
    retire_senders([key](const Sender_Data& other) { return other.key() == key && other.finished(); });
    talker.channel().set3DPosition(m_connection_audio->getInfos3D(client_of(key)));
    m_voices.add_sender(std::move(added), priority_speaker);
    return true;
}

// Needs no render lock, because it is called before the talker joins the mix.
void Server_Connection_Data::install_hooks(Sender_Data& sender) const {
    const std::uint64_t id = m_context.connection_id;
    const std::uint16_t client = client_of(sender.key());
    sender.set_mix_sound_data_func(edit_hook(m_callbacks.onEditPlaybackVoiceDataEvent, id, client));
    sender.channel().setPost3DStereoRenderCallback(
        render_hook(m_callbacks.onEditPostProcessVoiceDataEvent, id, client));
    sender.channel().setCustom3dRolloffCalculationCallback(
        rolloff_hook(m_callbacks.onCustom3dRolloffCalculationClientEvent, id, client));
}

void Server_Connection_Data::set_client_priority_speaker(std::uint16_t client_id, bool on) {
    const std::lock_guard lock(m_render_mutex);
    m_voices.set_client_priority_speaker(client_id, on);
}

void Server_Connection_Data::set_client_volume_modifier(std::uint16_t client_id, float factor) {
    const std::lock_guard lock(m_render_mutex);
    m_voices.set_client_volume_modifier(client_id, factor);
}

void Server_Connection_Data::set_priority_speaker_dimm_factor(float factor) {
    const std::lock_guard lock(m_render_mutex);
    m_voices.set_priority_speaker_dimm_factor(factor);
}

void Server_Connection_Data::update_3D_attributes(std::uint16_t client_id, const Infos3D& position) {
    const std::lock_guard lock(m_render_mutex);
    m_voices.update_3D_attributes(client_id, position);
}

Error Server_Connection_Data::get_next_wave_handle(bool unlimited, Wave_Handle& handle) {
    const std::lock_guard lock(m_render_mutex);
    if (!m_connection_audio) return Error::invalid_server_connection_handler_id;
    if (m_connection_audio->isPlaybackShuttingDown()) return Error::internal_playback;
    if (!unlimited && m_waves.size() >= max_waves) return Error::ok_0x0003;
    // The first handle is 1, and a number is not given out again after its wave has ended. A late
    // call with an old handle therefore does not hit a newer wave.
    handle = ++m_last_wave_handle;
    return Error::ok;
}

Error Server_Connection_Data::play_wave_file_handle(ASyncFileIOThread& io, const char* path, bool loop,
                                                    bool with_rolloff, Wave_Handle& handle) {
    if (const Error error = get_next_wave_handle(loop, handle)) return error;

    auto wave = std::make_unique<Wave_Play_Data>(io, path, m_render_mutex, loop, m_context.mono_destination);
    GenericSoundChannel& channel = wave->channel();
    if (with_rolloff) {
        channel.setCustom3dRolloffCalculationCallback(
            rolloff_hook(m_callbacks.onCustom3dRolloffCalculationWaveEvent, m_context.connection_id, handle));
    }
    // Runs without the render lock, so starting a wave does not hold up the sound. On failure the
    // wave is dropped here, never having been in the mix, and its number stays used up.
    if (const Error error = wave->initialize()) return error;

    const std::lock_guard lock(m_render_mutex);
    // Only the owning pointer moves into the map. The wave itself stays where it is, so `channel`
    // remains valid for the next line.
    m_waves[handle] = std::move(wave);
    m_wave_mixer.addSoundChannel(channel);
    return Error::ok;
}

void Server_Connection_Data::pause_wave_file_handle(Wave_Handle handle, bool paused) {
    const std::lock_guard lock(m_render_mutex);
    if (const auto wave = m_waves.find(handle); wave != m_waves.end()) wave->second->pause(paused);
}

// The wave leaves the mix at once but is only retired, so a hook may close a wave in the middle of
// a pass. Closing it twice does nothing more, as it is no longer in m_waves.
void Server_Connection_Data::close_wave_file_handle(Wave_Handle handle) {
    const std::lock_guard lock(m_render_mutex);
    retire_waves([handle](Wave_Handle other, const Wave_Play_Data&) { return other == handle; });
}

void Server_Connection_Data::set_3D_wave_attributes(Wave_Handle handle, const ZVX_VECTOR& position) {
    const std::lock_guard lock(m_render_mutex);
    if (const auto wave = m_waves.find(handle); wave != m_waves.end()) wave->second->set_3D(position);
}

} // namespace com::zentravox::audio::playback
