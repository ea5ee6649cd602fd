#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/common/decode_manager.hpp"
#include "audio/common/playback_base.hpp"
#include "base/clock.hpp"
#include "common/threads/thread_spawn.hpp"
#include "server/host/event_interface.hpp"

namespace com::zentravox::server {

/// The decoders of the talkers of all virtual servers, at the full rate of their codecs.
class DecodeManagerServer final : public DecodeManager {
public:
    DecodeManagerServer(audio::Playback_Base& playback, const Clock& clock)
        : DecodeManager(&playback, /*narrowband*/ false, /*enhance*/ true, clock) {}
};

/// The playback engine of a library that has no sound device: it plays every talker to the event sink.
///
/// The sink sees each talk spurt as one start, a period of voice every 20 ms, and one stop.
class VoiceStreamer final : public audio::Playback_Base {
public:
    explicit VoiceStreamer(ServerLibEventInterface& events, const Clock& clock = Clock::steady());
    ~VoiceStreamer() override { stop(); }

    /// Where the virtual servers put their voice packets.
    DecodeManager& decoders() { return m_decoders; }

    /// Starts the thread that calls `run_pass` every 10 ms. A test with a clock of its own does that instead.
    void start();

    /// Ends the thread and the remaining spurts. No packet may follow.
    void stop();

    /// Pulls the talkers that are due, oldest first, and ends those that have run dry or fallen silent.
    void run_pass();

    bool add_sender(Connection_ID serverID, audio::New_Sender sender) override;

private:
    struct Talker {
        std::uint64_t serverID;
        Talker_Key key;
        std::shared_ptr<DecodeBase> decoder;
        Clock::time_point next_pull;
        Clock::time_point last_voice;
        Clock::time_point last_arrival;
        int waiting_units = 0; ///< In its decoder after the last pull.
        bool ran_dry = false;
    };

    void threadHome();
    void adopt_new_talkers();
    void pull(Talker& talker, Clock::time_point now);
    bool try_to_end(Talker& talker, Clock::time_point now);

    ServerLibEventInterface& m_events;
    const Clock& m_clock;
    DecodeManagerServer m_decoders;

    /// Held from the removal of a decoder until its stop is reported, so that the next spurt's start comes after that.
    std::mutex m_report_mutex;

    std::mutex m_new_mutex;
    std::vector<Talker> m_new_talkers;

    // Only the passes touch these.
    std::vector<Talker> m_talkers;
    std::vector<Voice_Entry> m_batch;

    std::atomic<bool> m_stop = false;
    ThreadSpawnHandle m_thread;
};

} // namespace com::zentravox::server
