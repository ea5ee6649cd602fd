// The cost of one 10 ms block through the whole capture chain, beside that of the libraries that do its real work.
// The voice detector is our own, so its cost counts to the chain.
//
// usage: bench_capture [--count-instructions]
// An instruction counter that runs the program on a simulated processor cannot keep the processor's flag that flushes
// denormal numbers, and the audio-processing library then stops on its own check. The option switches that flush off,
// for the chain and the baseline alike; times measured so are not comparable with those of a plain run.

#include <modules/audio_processing/include/audio_processing.h>
#include <speex/speex_preprocess.h>
#include <system_wrappers/include/field_trial.h>

#include <string_view>

#include "audio/capture/capture_manager.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/common/codecs.hpp"
#include "audio/dsp/block_format.hpp"
#include "audio/dsp/vox_apm.hpp"
#include "support/audio_signal.hpp"
#include "support/fake_connection_audio.hpp"
#include "support/report.hpp"

namespace {

using namespace com::zentravox;
using namespace audio;
using test::Sample_View;

constexpr int quality = 6;
constexpr int opus_bitrate = 28672;
constexpr int passes = 10;

/// Microseconds for a block of the microphone and one of the loudspeaker. Kept apart, so that a profile shows the two
/// measured loops on their own.
[[gnu::noinline]] double cost_of(const test::Samples& speech, auto process) {
    const test::Samples loudspeaker = test::white_noise(processing_frames, 30);
    const std::size_t blocks = speech.size() / processing_frames;
    const auto start = bench::thread_cpu_time();
    for (std::size_t i = 0; i < passes * blocks; ++i) {
        process(Sample_View(speech).subspan(i % blocks * processing_frames, processing_frames), loudspeaker);
    }
    return (bench::thread_cpu_time() - start).count() * 1e6 / static_cast<double>(passes * blocks);
}

double whole_chain(const test::Samples& speech) {
    test::Fake_Connection_Audio connection;
    Capture_Manager manager(nullptr, nullptr);
    PreProcessBase* pre_processor = nullptr;
    Encode_Base* encoder = nullptr;
    manager.register_device(pre_processor, encoder, &connection, CODEC_OPUS_VOICE, quality, "mode", "device",
                            processing_rate, 1, false);
    for (const char* stage : {"aec", "agc", "denoise", "vad"}) pre_processor->setConfigValue(stage, "true");
    pre_processor->setConfigValue("vad_likelihood", "0"); // Every block is encoded, as in the baseline.

    return cost_of(speech, [&](Sample_View microphone, const test::Samples& loudspeaker) {
        manager.process_sound({"mode", "device", test::Samples(microphone.begin(), microphone.end()), loudspeaker,
                               processing_frames, processing_frames, processing_rate, 1});
    });
}

double libraries_alone(const test::Samples& speech) {
    const auto owner = Vox_Apm_Factory::create_unique_vox_apm();
    owner->apply_config({.echo_canceller = true, .noise_suppression = true, .gain_control = {true, 9, 20, true}});
    webrtc::AudioProcessing& processor = *owner->apm();
    const webrtc::StreamConfig format(processing_rate, 1);

    const C_Handle<SpeexPreprocessState, speex_preprocess_state_destroy> meter(
        speex_preprocess_state_init(processing_frames, processing_rate));
    int off = 0;
    speex_preprocess_ctl(meter.get(), SPEEX_PREPROCESS_SET_DENOISE, &off);

    const Opus_Encoder_Handle opus(opus_encoder_create(processing_rate, 1, OPUS_APPLICATION_VOIP, nullptr));
    opus_encoder_ctl(opus.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    opus_encoder_ctl(opus.get(), OPUS_SET_BITRATE(opus_bitrate));

    std::array<std::int16_t, processing_frames> block{};
    std::array<std::int32_t, processing_frames> spectrum{};
    std::array<std::uint8_t, 1000> packet{};
    test::Samples frame;
    return cost_of(speech, [&](Sample_View microphone, Sample_View loudspeaker) {
        processor.ProcessReverseStream(loudspeaker.data(), format, format, block.data());
        processor.set_stream_delay_ms(0);
        processor.ProcessStream(microphone.data(), format, format, block.data());
        frame.insert(frame.end(), block.begin(), block.end());
        speex_preprocess_run(meter.get(), block.data());
        speex_preprocess_ctl(meter.get(), SPEEX_PREPROCESS_GET_PSD, spectrum.data());
        if (frame.size() == 2 * processing_frames) {
            if (opus_encode(opus.get(), frame.data(), 2 * processing_frames, packet.data(), packet.size()) < 0) {
                throw std::runtime_error("Opus refused a frame");
            }
            frame.clear();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--count-instructions") {
        webrtc::field_trial::InitFieldTrialsFromString("WebRTC-ApmDenormalDisablerKillSwitch/Enabled/");
    }
    const auto speech = test::synthetic_speech("A block of sound goes from the microphone to the packet.", 48000);
    const double baseline = libraries_alone(speech);
    const double chain = whole_chain(speech);
    bench::report({"capture: 10 ms through the whole chain",
                   bench::quantity(chain, "µs") + " (" + bench::quantity(chain / baseline, "times") + ")",
                   bench::quantity(baseline, "µs") + " (the libraries alone)", "at most 1.5 times",
                   chain <= 1.5 * baseline});
}
