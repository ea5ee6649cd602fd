// What it costs to play talkers, from their packets to a stereo device, beside what Opus needs for the same frames.

#include <algorithm>
#include <cstdlib>
#include <map>

#include "support/playback_rig.hpp"
#include "support/report.hpp"

namespace {

using namespace com::zentravox;

constexpr int rounds = 7;
constexpr std::size_t frames_ahead = 3;
// Applies to playback without gain control: if bare decoding takes 50 µs, up to 100 µs passes.
constexpr double allowed_ratio = 2;
// Compares the cost per talker: if 8 talkers take 80 µs, that is 10 µs each, and 32 may take up to
// 12.5 µs each, 400 µs in all.
constexpr double allowed_growth = 1.25;

using Frames = std::vector<Bytes>;

/// Microseconds of processor time for each of the steps.
double time_each(std::size_t steps, auto step) {
    // The result is an average, so steps must not be zero: 3 ms over 100 steps gives 30 µs.
    const auto start = bench::thread_cpu_time();
    for (std::size_t i = 0; i < steps; ++i) step(i);
    return std::chrono::duration<double, std::micro>(bench::thread_cpu_time() - start).count() / steps;
}

double bare_decoding(const Frames& frames, int talkers) {
    std::vector<audio::Opus_Decoder_Handle> decoders;
    // An Opus decoder carries state from frame to frame, so each talker needs its own.
    for (int i = 0; i < talkers; ++i) decoders.emplace_back(opus_decoder_create(48000, 1, nullptr));
    // 960 samples are 20 ms at 48 kHz.
    std::array<std::int16_t, 960> period{};
    // Leaves out as many frames as playback does, so both averages cover the same number of steps.
    // There must be more than frames_ahead frames, as the subtraction is unsigned.
    return time_each(frames.size() - frames_ahead, [&](std::size_t i) {
        const auto size = static_cast<int>(frames[i].size());
        for (const auto& decoder : decoders) {
            if (opus_decode(decoder.get(), frames[i].data(), size, period.data(), period.size(), 0) < 0) std::abort();
        }
    });
}

double playback(const Frames& frames, int talkers, bool gain_control) {
    std::vector<std::vector<IncomingVoicePacket>> packets(frames.size());
    // The packets are built before the clock starts. The 16-bit counter also numbers them, so the
    // loop ends only with at most 65535 frames.
    for (std::uint16_t i = 0; i < frames.size(); ++i) {
        for (std::uint16_t talker = 1; talker <= talkers; ++talker) {
            packets[i].push_back(test::received_voice({frames[i], i, CODEC_OPUS_VOICE}, talker));
        }
    }
    test::Fake_Connection_Audio connection;
    test::Playback_Rig rig(connection);
    rig.engine->set_config_value(rig.id, "agc", gain_control ? "true" : "false");
    const auto receive = [&](std::size_t i) {
        for (const auto& packet : packets[i]) rig.receive(packet);
    };
    // These first frames arrive untimed and give the engine its lead.
    for (std::size_t i = 0; i < frames_ahead; ++i) receive(i);
    return time_each(frames.size() - frames_ahead, [&](std::size_t i) {
        // Each step delivers one frame per talker and renders once. With 100 frames there are 97
        // steps, and the last delivers frame 99.
        receive(i + frames_ahead);
        rig.render();
        if (rig.result) std::abort();
    });
}

struct Costs {
    // The starting values are far above a real cost, so the first round replaces them.
    double bare = 1e9;
    double plain = 1e9;
    double with_gain_control = 1e9;
};

/// The best of several rounds, taken in turn so that all three meet the same load.
Costs measure(const Frames& frames, int talkers) {
    Costs best;
    for (int round = 0; round < rounds; ++round) {
        // The minimum drops rounds that other load slowed down: 52, 48 and 61 µs give 48 µs.
        best.bare = std::min(best.bare, bare_decoding(frames, talkers));
        best.plain = std::min(best.plain, playback(frames, talkers, false));
        best.with_gain_control = std::min(best.with_gain_control, playback(frames, talkers, true));
    }
    return best;
}

} // namespace

int main() {
    const Frames frames =
        test::opus_frames(test::synthetic_speech("We all talk at once, and every one of us wants to be heard.", 48000));

    std::map<int, Costs> costs;
    for (const int talkers : {1, 8, 32}) {
        const Costs& cost = costs[talkers] = measure(frames, talkers);
        const std::string measure = "20 ms of " + std::to_string(talkers) + " Opus talker(s), packet to device";
        const std::string baseline = "opus_decode " + bench::quantity(cost.bare, "µs");
        bench::report({measure, bench::quantity(cost.plain, "µs"), baseline, "at most 2 times",
                       cost.plain <= allowed_ratio * cost.bare});
        // With gain control the limit is the 20 ms that the frame lasts, not a multiple of bare
        // decoding.
        bench::report({measure + ", with gain control", bench::quantity(cost.with_gain_control, "µs"), baseline,
                       "real time", cost.with_gain_control < 20000});
    }
    // Both 8 and 32 must stay in the list above, or the lookup would insert a default entry of
    // 1e9.
    const double each_of_8 = costs[8].plain / 8;
    const double each_of_32 = costs[32].plain / 32;
    bench::report({"one of 32 talkers", bench::quantity(each_of_32, "µs"),
                   "one of 8: " + bench::quantity(each_of_8, "µs"), "linear growth",
                   each_of_32 <= allowed_growth * each_of_8});
}
