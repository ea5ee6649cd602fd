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

#include <chrono>
#include <memory>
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

/// The capture chain as the capture thread drives it, every stage on.
class Whole_Chain {
public:
    Whole_Chain() {
        m_manager.register_device(m_pre_processor, m_encoder, &m_connection, CODEC_OPUS_VOICE, quality, "mode",
                                  "device", processing_rate, 1, false);
        for (const char* stage : {"aec", "agc", "denoise", "vad"}) m_pre_processor->setConfigValue(stage, "true");
        m_pre_processor->setConfigValue("vad_likelihood", "0"); // Every block is encoded, as in the baseline.
    }

    [[gnu::noinline]] void process(Sample_View microphone, const test::Samples& loudspeaker) {
        m_manager.process_sound({"mode", "device", test::Samples(microphone.begin(), microphone.end()), loudspeaker,
                                 processing_frames, processing_frames, processing_rate, 1});
    }

private:
    test::Fake_Connection_Audio m_connection;
    Capture_Manager m_manager{nullptr, nullptr};
    PreProcessBase* m_pre_processor = nullptr;
    Encode_Base* m_encoder = nullptr;
};

/// What the libraries do for the chain, called straight.
class Libraries_Alone {
public:
    Libraries_Alone() {
        m_owner->apply_config({.echo_canceller = true, .noise_suppression = true, .gain_control = {true, 9, 20, true}});
        int off = 0;
        speex_preprocess_ctl(m_meter.get(), SPEEX_PREPROCESS_SET_DENOISE, &off);
        opus_encoder_ctl(m_opus.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
        opus_encoder_ctl(m_opus.get(), OPUS_SET_BITRATE(opus_bitrate));
    }

    [[gnu::noinline]] void process(Sample_View microphone, Sample_View loudspeaker) {
        webrtc::AudioProcessing& processor = *m_owner->apm();
        processor.ProcessReverseStream(loudspeaker.data(), m_format, m_format, m_block.data());
        processor.set_stream_delay_ms(0);
        processor.ProcessStream(microphone.data(), m_format, m_format, m_block.data());
        m_frame.insert(m_frame.end(), m_block.begin(), m_block.end());
        speex_preprocess_run(m_meter.get(), m_block.data());
        speex_preprocess_ctl(m_meter.get(), SPEEX_PREPROCESS_GET_PSD, m_spectrum.data());
        if (m_frame.size() == 2 * processing_frames) {
            if (opus_encode(m_opus.get(), m_frame.data(), 2 * processing_frames, m_packet.data(), m_packet.size()) <
                0) {
                throw std::runtime_error("Opus refused a frame");
            }
            m_frame.clear();
        }
    }

private:
    const std::unique_ptr<I_Vox_Apm> m_owner = Vox_Apm_Factory::create_unique_vox_apm();
    const webrtc::StreamConfig m_format{processing_rate, 1};
    const C_Handle<SpeexPreprocessState, speex_preprocess_state_destroy> m_meter{
        speex_preprocess_state_init(processing_frames, processing_rate)};
    const Opus_Encoder_Handle m_opus{opus_encoder_create(processing_rate, 1, OPUS_APPLICATION_VOIP, nullptr)};
    std::array<std::int16_t, processing_frames> m_block{};
    std::array<std::int32_t, processing_frames> m_spectrum{};
    std::array<std::uint8_t, 1000> m_packet{};
    test::Samples m_frame;
};

struct Costs {
    double chain;
    double baseline;
};

/// Microseconds for a block of the microphone and one of the loudspeaker, each way. The two take turns pass by pass,
/// so that a change in the machine's load during the run weighs on both alike.
Costs costs_of(const test::Samples& speech, Whole_Chain& chain, Libraries_Alone& baseline) {
    const test::Samples loudspeaker = test::white_noise(processing_frames, 30);
    const std::size_t blocks = speech.size() / processing_frames;
    const auto pass = [&](auto& way) {
        const auto start = bench::thread_cpu_time();
        for (std::size_t i = 0; i < blocks; ++i) {
            way.process(Sample_View(speech).subspan(i * processing_frames, processing_frames), loudspeaker);
        }
        return bench::thread_cpu_time() - start;
    };
    std::chrono::duration<double> chain_time{}, baseline_time{};
    for (int round = 0; round < passes; ++round) {
        // Each goes first every other time, so that neither always finds the caches as the other left them.
        if (round % 2 == 0) {
            baseline_time += pass(baseline);
            chain_time += pass(chain);
        } else {
            chain_time += pass(chain);
            baseline_time += pass(baseline);
        }
    }
    const auto per_block = [&](std::chrono::duration<double> time) {
        return time.count() * 1e6 / static_cast<double>(passes * blocks);
    };
    return {per_block(chain_time), per_block(baseline_time)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--count-instructions") {
        webrtc::field_trial::InitFieldTrialsFromString("WebRTC-ApmDenormalDisablerKillSwitch/Enabled/");
    }
    const auto speech = test::synthetic_speech("A block of sound goes from the microphone to the packet.", 48000);
    Whole_Chain whole_chain;
    Libraries_Alone libraries_alone;
    const auto [chain, baseline] = costs_of(speech, whole_chain, libraries_alone);
    bench::report({"capture: 10 ms through the whole chain",
                   bench::quantity(chain, "µs") + " (" + bench::quantity(chain / baseline, "times") + ")",
                   bench::quantity(baseline, "µs") + " (the libraries alone)", "at most 1.5 times",
                   chain <= 1.5 * baseline});
}
