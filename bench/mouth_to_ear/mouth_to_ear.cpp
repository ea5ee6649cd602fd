// The time from a sound at one client's microphone to the same sound at another's loudspeaker, through both real
// libraries on loopback. Both custom devices are driven in real time, in periods of 10 ms.

#include <algorithm>
#include <thread>

#include "support/report.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::bench {
namespace {

using namespace std::chrono_literals;
using test::must;
using test::Samples;

constexpr int rate = 48000;
constexpr int period = rate / 100;
constexpr int beeps = 30;
constexpr int beep_interval = 50 * period + 97; // So that the beeps fall on every part of a frame.

/// Plays `said` into the microphone, and gives what the loudspeaker plays on the same time line.
Samples converse(const Samples& said) {
    Samples heard(said.size());
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t now = period; now + period <= said.size(); now += period) {
        // A device hands over the period that has just passed, and asks for the one that begins.
        std::this_thread::sleep_until(start + now / period * 10ms);
        must(zvxclient_processCustomCaptureData("mouth", &said[now - period], period));
        zvxclient_acquireCustomPlaybackData("ear", &heard[now], period);
    }
    return heard;
}

void measure() {
    test::Running_System system;
    const std::uint64_t channel = system.server.create_channel(
        "Opus", {{CHANNEL_CODEC, std::to_string(CODEC_OPUS_VOICE)}, {CHANNEL_CODEC_LATENCY_FACTOR, "1"}});
    for (const char* device : {"mouth", "ear"}) must(zvxclient_registerCustomDevice(device, device, rate, 1, rate, 1));
    test::User talker("Talker", system.server, {channel}), listener("Listener", system.server, {channel});
    must(zvxclient_openCaptureDevice(talker.handler(), "custom", "mouth"));
    must(zvxclient_openPlaybackDevice(talker.handler(), "custom", "mouth"));
    must(zvxclient_openPlaybackDevice(listener.handler(), "custom", "ear"));

    Samples said((beeps + 2) * beep_interval);
    const Samples beep = test::tone(700, rate, 5 * period, 20000);
    for (int i = 1; i <= beeps; ++i) std::ranges::copy(beep, &said[i * beep_interval]);
    const Samples heard = converse(said);

    std::vector<double> delays;
    for (int i = 1; i <= beeps; ++i) {
        const auto after = std::span(heard).subspan(i * beep_interval, beep_interval);
        const auto onset = std::ranges::find_if(after, [](int sample) { return std::abs(sample) > 2000; });
        delays.push_back(1000.0 * static_cast<double>(onset - after.begin()) / rate);
    }
    std::ranges::sort(delays);
    report({"mouth to ear: Opus through custom devices, default settings",
            quantity(delays[beeps / 2], "ms") + "; the worst of 30 " + quantity(delays.back(), "ms"), "",
            "at most 120 ms", delays.back() <= 120});
}

} // namespace
} // namespace com::zentravox::bench

int main() {
    com::zentravox::bench::measure();
}
