/*
 * Keeps the decoders of all connections in one map and leads each incoming packet to its talker's
 * decoder. A packet from an unknown talker makes a decoder, which is entered in the map, fed, and
 * then offered to the playback engine; if the engine refuses it, the entry is taken out again. The
 * mutex guards the map, while the decoders themselves are shared, so one stays alive for whoever
 * still uses it after its entry is erased. Ending a transmission only marks decoders; taking them
 * out of the map is a separate call.
 */
#include "audio/common/decode_manager.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "audio/common/decode.hpp"
#include "audio/common/playback_base.hpp"
#include "base/scope_exit.hpp"
#include "common/packet/incoming_voice.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr const char* log_channel = "DecodeMgr";

constexpr double min_volume_db = -30;
constexpr double max_volume_db = 40;
constexpr double deviations_to_buffer = 4;
constexpr double max_buffer_ms = 250;

// The larger deviation decides, so the less steady of the two connections sets the size.
// Deviations of 10 and 20 give 4 * 20 = 80 ms; 10 and 70 would give 280, which is cut to 250.
// Negative values give 0, and so do two that are not numbers.
int buffer_ms(const DecodeManager::Info_For_Sender_Data_Creation& info) {
    // The deviations come from the server; fmax passes over one that is not a number.
    const double deviation = std::fmax(std::fmax(info.own_deviation_ms, info.talker_deviation_ms), 0);
    // The cap comes before the cast, because converting a double beyond the range of int is
    // undefined.
    return static_cast<int>(std::min(deviations_to_buffer * deviation, max_buffer_ms));
}

} // namespace

DecodeManager::DecodeManager(audio::Playback_Base* playback, bool narrowband, bool enhance, const Clock& clock)
    : m_pPlaybackBase(playback), m_narrowband(narrowband), m_enhance(enhance), m_clock(clock) {
    // The engine is not owned, and offer_to_playback uses the pointer without another check.
    ZVX_ASSERT(m_pPlaybackBase, log_channel);
}

bool DecodeManager::add_sound_data(std::uint64_t connection_id, const IncomingVoicePacket& packet,
                                   const Info_For_Sender_Data_Creation& info) {
    // A client's whisper and normal voice have separate keys, and so separate decoders.
    const Talker_Key key = talker_key(packet.getVoiceDataFromClientID(), packet.is_whisper());

    std::unique_lock lock(m_mutex);
    Talkers& talkers = m_connections[connection_id];
    if (const auto known = talkers.find(key); known != talkers.end()) {
        // This copy keeps the decoder alive once the lock is gone, even if another thread removes
        // the entry meanwhile.
        const std::shared_ptr<DecodeBase> decoder = known->second;
        lock.unlock();
        // A stale decoder is ended. It then reports 0 waiting units, so removeClientIfEmpty can
        // take it out, and a later packet can start the talker afresh.
        if (!decoder->decodeSoundStream(packet)) decoder->setEndOfTransmission();
        return false;
    }
    // Only a new talker needs sound and valid info; a known talker's decoder has already been
    // handed even an empty packet above.
    if (packet.getVoiceData().empty() || !info.valid) return false;

    const auto decoder = std::make_shared<Decode>(packet.getCodec(), m_narrowband, m_enhance, m_clock);
    // Entered under the same lock as the search, so that two threads with a talker's first packets
    // cannot make two decoders.
    talkers.emplace(key, decoder);
    // The mutex is not recursive: a call back from the engine, to removeClient for example, would
    // deadlock if it were still held.
    lock.unlock();

    // Takes the entry out again if the engine refuses the decoder or something throws; release()
    // below cancels that.
    Scope_Exit withdraw([&] { forget(connection_id, key, *decoder); });
    // Fed before the offer, so that the decoder has received its first packet by the time the
    // engine can pull from it.
    decoder->decodeSoundStream(packet);
    if (!offer_to_playback(connection_id, key, decoder, info)) return false;
    withdraw.release();
    return true;
}

bool DecodeManager::offer_to_playback(std::uint64_t connection_id, Talker_Key key, std::shared_ptr<DecodeBase> decoder,
                                      const Info_For_Sender_Data_Creation& info) {
    const auto volume_db = static_cast<float>(std::clamp(info.volume_db, min_volume_db, max_volume_db));
    return m_pPlaybackBase->add_sender(connection_id,
                                       {key, std::move(decoder), volume_db, info.priority_speaker, buffer_ms(info)});
}

void DecodeManager::forget(std::uint64_t connection_id, Talker_Key key, const DecodeBase& decoder) {
    const std::lock_guard lock(m_mutex);
    Talkers& talkers = m_connections[connection_id];
    const auto talker = talkers.find(key);
    // With the lock released in between, the entry may have been removed and replaced by another
    // thread. Comparing the addresses spares a successor under the same key.
    if (talker != talkers.end() && talker->second.get() == &decoder) talkers.erase(talker);
}

void DecodeManager::notifyAboutEndOfClientTransmission(std::uint64_t connection_id, std::uint16_t client_id,
                                                       bool also_whisper) {
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, decoder] : m_connections[connection_id]) {
        // The entry stays in the map, so packets that still arrive go to the ended decoder and do
        // not start a new one.
        if (client_of(key) == client_id && (also_whisper || !is_whisper(key))) decoder->setEndOfTransmission();
    }
}

void DecodeManager::notifyAboutEndOfAllTransmission(std::uint64_t connection_id) {
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, decoder] : m_connections[connection_id]) decoder->setEndOfTransmission();
}

bool DecodeManager::removeClientIfEmpty(std::uint64_t connection_id, Talker_Key key) {
    return remove(connection_id, key, true);
}

bool DecodeManager::removeClient(std::uint64_t connection_id, Talker_Key key) {
    return remove(connection_id, key, false);
}

// True means that no such entry is left, which includes one that was never there; false comes only
// from waiting packets.
bool DecodeManager::remove(std::uint64_t connection_id, Talker_Key key, bool only_if_empty) {
    const std::lock_guard lock(m_mutex);
    const auto connection = m_connections.find(connection_id);
    if (connection == m_connections.end()) {
        Log::logging("removing an invalid client", LogLevel_CRITICAL, log_channel, 0);
        return true;
    }
    const auto talker = connection->second.find(key);
    if (talker == connection->second.end()) {
        Log::logging("clID = '" + std::to_string(key) + "'", LogLevel_DEBUG, "", 0);
        Log::logging("removing an invalid client.", LogLevel_ERROR, log_channel, 0);
        return true;
    }
    // An ended decoder counts as empty whatever it still holds, because its units read 0.
    if (only_if_empty && talker->second->getUnitsInJitter() != 0) return false;
    connection->second.erase(talker);
    return true;
}

bool DecodeManager::isTalking(std::uint64_t connection_id, std::uint16_t client_id) const {
    // Having a decoder is what counts as talking, whether or not it is giving sound at the moment.
    return getDecodeBase(connection_id, talker_key(client_id, false)) ||
           getDecodeBase(connection_id, talker_key(client_id, true));
}

std::shared_ptr<DecodeBase> DecodeManager::getDecodeBase(std::uint64_t connection_id, Talker_Key key) const {
    const std::lock_guard lock(m_mutex);
    const auto connection = m_connections.find(connection_id);
    if (connection == m_connections.end()) return nullptr;
    const auto talker = connection->second.find(key);
    return talker == connection->second.end() ? nullptr : talker->second;
}

bool DecodeManager::getRequestedDrops(std::uint64_t connection_id, std::uint16_t client_id, int* result) const {
    return read_counter(connection_id, client_id, &Jitter_Statistics::requested_drops, result);
}

bool DecodeManager::getRequestedInterpolations(std::uint64_t connection_id, std::uint16_t client_id,
                                               int* result) const {
    return read_counter(connection_id, client_id, &Jitter_Statistics::requested_interpolations, result);
}

bool DecodeManager::getUnrequestedInterpolations(std::uint64_t connection_id, std::uint16_t client_id,
                                                 int* result) const {
    return read_counter(connection_id, client_id, &Jitter_Statistics::unrequested_interpolations, result);
}

bool DecodeManager::read_counter(std::uint64_t connection_id, std::uint16_t client_id, Counter counter,
                                 int* result) const {
    const auto decoder = getDecodeBase(connection_id, talker_key(client_id, false));
    // Works on a share of the decoder without the map's lock; the counters are atomic, so the
    // pulling thread may go on changing them.
    if (!decoder) return false;
    *result = static_cast<int>(decoder->statistics().*counter);
    return true;
}

} // namespace com::zentravox
