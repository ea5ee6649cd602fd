/*
 * Plays the part of a sound card: a thread passes on a block of microphone sound every 10 ms and
 * collects what is played. The test's thread sets what is said and listens to stretches of the
 * result. The mutex guards the samples that the two threads share, and is not held during a cycle.
 */
#include "system/rig/headset.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "support/wait.hpp"
#include "system/rig/calls.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;

constexpr auto period = 10ms;
constexpr int period_frames = Headset::rate / 100;
constexpr std::size_t speakers = 2;
// A tenth of a second for both speakers, interleaved: 9600 samples at a rate of 48000.
constexpr std::size_t stretch_samples = Headset::rate / 10 * speakers;

bool holds_tone(const Samples& side, double hertz) {
    constexpr double least_amplitude = 1000;
    constexpr double least_share = 0.8;
    constexpr double pitch_tolerance = 0.01;
    const double amplitude = amplitude_at(side, hertz, Headset::rate);
    // A sine's RMS is its amplitude divided by the root of 2. An amplitude of 5000 gives about
    // 3536, which passes while the whole side's RMS is below about 4419. For 440 Hz the pitch may
    // be off by less than 4.4 Hz.
    return amplitude > least_amplitude && amplitude / std::numbers::sqrt2 > least_share * rms(side) &&
           std::abs(pitch(side, Headset::rate) - hertz) < pitch_tolerance * hertz;
}

} // namespace

bool Headset::Sound::is_tone(double hertz) const {
    return holds_tone(left, hertz) || holds_tone(right, hertz);
}

bool Headset::Sound::is_silent() const {
    constexpr double comfort_noise = 50;
    return rms(left) < comfort_noise && rms(right) < comfort_noise;
}

Headset::Headset(std::string id) : m_id(std::move(id)) {
    must(zvxclient_registerCustomDevice(m_id.c_str(), m_id.c_str(), rate, 1, rate, speakers));
    m_thread = std::jthread(
        [this](const std::stop_token& stop) { run(stop, std::bind_front(&Headset::cycle_custom_device, this)); });
}

Headset::Headset(Cycle cycle)
    : m_thread([this, cycle = std::move(cycle)](const std::stop_token& stop) { run(stop, cycle); }) {}

Headset::~Headset() {
    // This asks the thread to stop and joins it, so no cycle uses the device once it is
    // unregistered.
    m_thread = {};
    if (!m_id.empty()) zvxclient_unregisterCustomDevice(m_id.c_str());
}

void Headset::say(Samples mono) {
    const std::lock_guard lock(m_mutex);
    m_said = std::move(mono);
    m_position = 0;
}

Headset::Sound Headset::listen() {
    std::unique_lock lock(m_mutex);
    m_heard.clear();
    // The polls below and the device's thread need the mutex. Once the stretch is full nothing
    // more is added, so it is unchanged when locked again, provided that only one thread listens.
    lock.unlock();
    const bool played = eventually([&] {
        const std::lock_guard poll(m_mutex);
        return m_heard.size() >= stretch_samples;
    });
    if (!played) throw std::runtime_error("the device " + m_id + " has stalled");
    lock.lock();
    return {channel_of(m_heard, 0, speakers), channel_of(m_heard, 1, speakers)};
}

bool Headset::hears(const std::function<bool(const Sound&)>& test) {
    return eventually([&] { return test(listen()); });
}

bool Headset::hears_tone(double hertz) {
    return hears([&](const Sound& sound) { return sound.is_tone(hertz); });
}

bool Headset::hears_silence() {
    int silent = 0;
    return hears([&](const Sound& sound) {
        silent = sound.is_silent() ? silent + 1 : 0;
        // Three silent stretches in a row, so that a short gap in the sound does not pass.
        return silent == 3;
    });
}

void Headset::run(const std::stop_token& stop, const Cycle& cycle) {
    using Clock = std::chrono::steady_clock;
    // After a delay of 200 ms, `due` moves to 50 ms ago, and the cycles run without sleeping until
    // it has caught up.
    for (auto due = Clock::now(); !stop.stop_requested(); std::this_thread::sleep_until(due)) {
        keep_for_listener(cycle(next_from_microphone()));
        // Like a sound card, it catches up on a short delay and loses the rest of a long one.
        due = std::max(due + period, Clock::now() - 5 * period);
    }
}

Samples Headset::cycle_custom_device(const Samples& said) const {
    zvxclient_processCustomCaptureData(m_id.c_str(), said.data(), period_frames);
    // Starts as zeros, so a call that writes nothing leaves silence.
    Samples played(period_frames * speakers);
    zvxclient_acquireCustomPlaybackData(m_id.c_str(), played.data(), period_frames);
    return played;
}

Samples Headset::next_from_microphone() {
    Samples block(period_frames);
    const std::lock_guard lock(m_mutex);
    // What is said repeats without end, and the position carries over from block to block. The
    // check for empty also avoids a remainder by zero.
    if (!m_said.empty()) std::ranges::generate(block, [this] { return m_said[m_position++ % m_said.size()]; });
    return block;
}

void Headset::keep_for_listener(const Samples& frames) {
    const std::lock_guard lock(m_mutex);
    if (m_heard.size() < stretch_samples) m_heard.insert(m_heard.end(), frames.begin(), frames.end());
}

} // namespace com::zentravox::test
