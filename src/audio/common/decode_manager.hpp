#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "audio/common/decode_base.hpp"
#include "audio/common/talker_key.hpp"
#include "base/clock.hpp"

namespace com::zentravox {

namespace audio {
class Playback_Base;
}

/// The decoders of all talkers that feed one playback engine, by connection and talker. Any thread may call it.
///
/// The engine is called with no lock held, so it may call back.
class DecodeManager {
public:
    /// What the engine needs to know of a talker, should a packet be that talker's first.
    struct Info_For_Sender_Data_Creation {
        bool valid = false; ///< The talker is known. Without this no new talker is started.
        double volume_db = 0;
        bool priority_speaker = false;
        double own_deviation_ms = 0;    ///< Of our own ping.
        double talker_deviation_ms = 0; ///< Of the talker's.
    };

    /// @param narrowband  Decode at 8000 Hz wherever the codec allows it.
    /// @param enhance     Use Speex's perceptual enhancement.
    DecodeManager(audio::Playback_Base* playback, bool narrowband, bool enhance, const Clock& clock = Clock::steady());
    virtual ~DecodeManager() = default;

    /// Queues a packet's frames in its talker's decoder. True if it started a new talker, which the engine accepted.
    bool add_sound_data(std::uint64_t connection_id, const IncomingVoicePacket& packet,
                        const Info_For_Sender_Data_Creation& info);

    void notifyAboutEndOfClientTransmission(std::uint64_t connection_id, std::uint16_t client_id, bool also_whisper);
    void notifyAboutEndOfAllTransmission(std::uint64_t connection_id);

    /// False if the decoder stays, because packets are waiting in it.
    bool removeClientIfEmpty(std::uint64_t connection_id, Talker_Key key);
    bool removeClient(std::uint64_t connection_id, Talker_Key key);

    bool isTalking(std::uint64_t connection_id, std::uint16_t client_id) const;
    std::shared_ptr<DecodeBase> getDecodeBase(std::uint64_t connection_id, Talker_Key key) const;

    // The statistics of a client's normal voice. False, with the result untouched, if it has no decoder.
    bool getRequestedDrops(std::uint64_t connection_id, std::uint16_t client_id, int* result) const;
    bool getRequestedInterpolations(std::uint64_t connection_id, std::uint16_t client_id, int* result) const;
    bool getUnrequestedInterpolations(std::uint64_t connection_id, std::uint16_t client_id, int* result) const;

private:
    using Talkers = std::map<Talker_Key, std::shared_ptr<DecodeBase>>;
    using Counter = std::atomic<unsigned> Jitter_Statistics::*;

    bool offer_to_playback(std::uint64_t connection_id, Talker_Key key, std::shared_ptr<DecodeBase> decoder,
                           const Info_For_Sender_Data_Creation& info);
    void forget(std::uint64_t connection_id, Talker_Key key, const DecodeBase& decoder);
    bool remove(std::uint64_t connection_id, Talker_Key key, bool only_if_empty);
    bool read_counter(std::uint64_t connection_id, std::uint16_t client_id, Counter counter, int* result) const;

    audio::Playback_Base* const m_pPlaybackBase;
    const bool m_narrowband;
    const bool m_enhance;
    const Clock& m_clock;

    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Talkers> m_connections;
};

} // namespace com::zentravox
