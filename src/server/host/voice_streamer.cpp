/*
 * Plays decoded voice to the event sink from one thread. New talkers wait in `m_new_talkers` until
 * a pass adopts them; the pass then pulls a period from each talker that is due, hands over the
 * batch, and ends talkers last. The order matters, because batch entries point at samples that
 * they do not own, and ending a talker lets go of its decoder.
 */
#include "server/host/voice_streamer.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <utility>

#include "common/threads/thread_helper.hpp"

namespace com::zentravox::server {
namespace {

using namespace std::chrono_literals;

constexpr auto pass_interval = 10ms;
constexpr auto period_length = 20ms;
constexpr auto silence_that_ends_a_spurt = 80ms;

/// Late pulls are made up for, one each pass, unless the host has held the thread up for longer than this.
constexpr auto longest_backlog = 1s;

/// Longer than a full decoder takes to play. What still waits then was numbered far ahead, and would keep the spurt
/// open for minutes after its client has left.
constexpr auto longest_time_without_packets = 5s;

constexpr int mono = 1;

// The source walks the batch by iterator, so the batch must not change while the sink reads it. An
// empty batch gives `nullopt` at once.
VoiceBatchSource source_of(const std::vector<Voice_Entry>& batch) {
    return [next = batch.begin(), end = batch.end()]() mutable -> std::optional<Voice_Entry> {
        if (next == end) return std::nullopt;
        return *next++;
    };
}

} // namespace

VoiceStreamer::VoiceStreamer(ServerLibEventInterface& events, const Clock& clock)
    : m_events(events), m_clock(clock), m_decoders(*this, clock) {}

void VoiceStreamer::start() {
    m_thread = ThreadSpawn(this, &VoiceStreamer::threadHome);
}

void VoiceStreamer::stop() {
    m_stop = true;
    m_thread.join();
    // The thread has been joined, so `m_talkers` may be touched here. Talkers added since the last
    // pass are adopted too, or their start would have no stop.
    adopt_new_talkers();
    for (const Talker& talker : std::exchange(m_talkers, {})) {
        m_events.onClientStopTalking(talker.serverID, client_of(talker.key));
    }
}

void VoiceStreamer::threadHome() {
    ThreadHelper::setThreadName("zvx voice");
    ThreadHelper::setThreadPriorityCritical();
    while (!m_stop) {
        run_pass();
        std::this_thread::sleep_for(pass_interval);
    }
}

// Reports the start before queueing the talker, so no pass can deliver its voice earlier. Both
// silence limits count from now, and the first pull is due 20 ms later.
bool VoiceStreamer::add_sender(Connection_ID serverID, audio::New_Sender sender) {
    {
        const std::lock_guard lock(m_report_mutex);
        m_events.onClientStartTalking(serverID, client_of(sender.key));
    }
    const auto now = m_clock.now();
    const std::lock_guard lock(m_new_mutex);
    m_new_talkers.push_back({serverID, sender.key, std::move(sender.decoder), now + period_length, now, now});
    return true;
}

void VoiceStreamer::run_pass() {
    adopt_new_talkers();

    const auto now = m_clock.now();
    m_batch.clear();
    for (Talker& talker : m_talkers) {
        if (now >= talker.next_pull) pull(talker, now);
    }
    m_events.onVoiceData(source_of(m_batch));

    std::erase_if(m_talkers, [&](Talker& talker) { return try_to_end(talker, now); });
}

void VoiceStreamer::adopt_new_talkers() {
    const std::lock_guard lock(m_new_mutex);
    std::ranges::move(m_new_talkers, std::back_inserter(m_talkers));
    m_new_talkers.clear();
}

void VoiceStreamer::pull(Talker& talker, Clock::time_point now) {
    // Counted from when it was due: counted from now, every late pass would leave the talker further behind.
    talker.next_pull = std::max(talker.next_pull, now - longest_backlog) + period_length;

    // Read before decoding, which takes units out: a count above what the last pull left means
    // that packets have arrived since.
    if (talker.decoder->getUnitsInJitter() > talker.waiting_units) talker.last_arrival = now;
    const Decoded_Period period = talker.decoder->getDecodedData(mono);
    talker.waiting_units = talker.decoder->getUnitsInJitter();
    m_batch.push_back({talker.serverID, client_of(talker.key), reinterpret_cast<unsigned char*>(period.samples.data()),
                       static_cast<unsigned>(period.samples.size_bytes()), static_cast<unsigned>(period.sample_rate)});

    // With the last real voice at 1000 ms, interpolated periods at 1020, 1040 and 1060 keep the
    // spurt open, and the one at 1080 ends it if the jitter buffer is empty. An end of
    // transmission needs no such wait.
    if (!period.interpolated) talker.last_voice = now;
    talker.ran_dry =
        period.jitterEmpty && (period.endOfTransmission || now - talker.last_voice >= silence_that_ends_a_spurt);
}

bool VoiceStreamer::try_to_end(Talker& talker, Clock::time_point now) {
    const bool abandoned = now - talker.last_arrival >= longest_time_without_packets;
    // The flag is cleared as it is read, so each pull is judged once. If a packet comes in before
    // `removeClientIfEmpty`, the talker stays and its next pull decides again.
    if (!std::exchange(talker.ran_dry, false) && !abandoned) return false;

    const std::lock_guard lock(m_report_mutex);
    const bool removed = abandoned ? m_decoders.removeClient(talker.serverID, talker.key)
                                   : m_decoders.removeClientIfEmpty(talker.serverID, talker.key);
    if (!removed) return false;
    m_events.onClientStopTalking(talker.serverID, client_of(talker.key));
    return true;
}

} // namespace com::zentravox::server
