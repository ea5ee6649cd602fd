#include "support/audio_signal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>

#include "support/process.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

double phase_at(std::size_t frame, double hertz, int rate) {
    return 2 * std::numbers::pi * hertz * static_cast<double>(frame) / rate;
}

/// Saturated 16-bit samples of the sound at this RMS level.
Samples scaled(std::span<const double> sound, double dbfs) {
    double energy = 0;
    for (const double sample : sound) energy += sample * sample;
    const double gain = std::pow(10, dbfs / 20) * 32768 / std::sqrt(energy / static_cast<double>(sound.size()));
    Samples samples(sound.size());
    std::ranges::transform(sound, samples.begin(), [&](double sample) {
        return static_cast<std::int16_t>(std::clamp(std::round(gain * sample), -32768.0, 32767.0));
    });
    return samples;
}

/// Drops what is silent at either end.
void trim_silence(Samples& samples) {
    const auto audible = [](std::int16_t sample) { return std::abs(sample) > 30; };
    samples.erase(std::find_if(samples.rbegin(), samples.rend(), audible).base(), samples.end());
    samples.erase(samples.begin(), std::ranges::find_if(samples, audible));
}

Samples read_samples(const std::string& path) {
    const std::string bytes = read_file(path);
    Samples samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

} // namespace

Samples tone(double hertz, int rate, std::size_t frames, double amplitude) {
    Samples samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase_at(i, hertz, rate))));
    }
    return samples;
}

Samples white_noise(std::size_t frames, double amplitude, unsigned seed) {
    std::mt19937 random(seed);
    Samples samples(frames);
    for (auto& sample : samples) {
        sample = static_cast<std::int16_t>(amplitude * (2.0 * static_cast<double>(random()) / random.max() - 1));
    }
    return samples;
}

Samples pink_noise(std::size_t frames, double dbfs, unsigned seed) {
    // White noise through a sum of one-pole low-pass filters whose corners are spread over the audible band.
    constexpr std::array<std::pair<double, double>, 6> poles{{{0.99886, 0.0555179},
                                                              {0.99332, 0.0750759},
                                                              {0.96900, 0.1538520},
                                                              {0.86650, 0.3104856},
                                                              {0.55000, 0.5329522},
                                                              {-0.7616, -0.0168980}}};
    constexpr double direct = 0.5362;
    constexpr double delayed = 0.115926;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::array<double, poles.size()> states{};
    double previous = 0;
    std::vector<double> pink(frames);
    for (double& sample : pink) {
        const double white = uniform(random);
        sample = direct * white + delayed * previous;
        for (std::size_t i = 0; i < poles.size(); ++i) {
            states[i] = poles[i].first * states[i] + poles[i].second * white;
            sample += states[i];
        }
        previous = white;
    }
    return scaled(pink, dbfs);
}

Samples brown_noise(std::size_t frames, double dbfs, unsigned seed) {
    // The leak keeps the sum from wandering off, and lets through little below 20 Hz at any rate up to 48 kHz.
    constexpr double leak = 0.9974;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> brown(frames);
    double sum = 0;
    for (double& sample : brown) sample = sum = leak * sum + uniform(random);
    return scaled(brown, dbfs);
}

Samples band_noise(std::size_t frames, double low_hertz, double high_hertz, int rate, double dbfs, unsigned seed) {
    // Many sines of random frequencies within the band and random phases, each turned on by a rotation per sample.
    constexpr int sines = 256;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> frequency(low_hertz, high_hertz);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::vector<double> band(frames);
    for (int k = 0; k < sines; ++k) {
        const std::complex<double> step = std::polar(1.0, phase_at(1, frequency(random), rate));
        std::complex<double> sine = std::polar(1.0, phase(random));
        for (double& sample : band) {
            sample += sine.real();
            sine *= step;
        }
    }
    return scaled(band, dbfs);
}

Samples chord(std::size_t frames, const std::vector<std::pair<double, double>>& partials, int rate, double dbfs,
              unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::vector<double> sound(frames);
    for (const auto& [hertz, amplitude] : partials) {
        const double start = phase(random);
        for (std::size_t i = 0; i < frames; ++i) sound[i] += amplitude * std::sin(start + phase_at(i, hertz, rate));
    }
    return scaled(sound, dbfs);
}

Samples harmonic_buzz(std::size_t frames, double fundamental, int harmonics, int rate, double dbfs, unsigned seed) {
    std::vector<std::pair<double, double>> partials;
    for (int h = 1; h <= harmonics; ++h) partials.emplace_back(h * fundamental, 1.0 / h);
    return chord(frames, partials, rate, dbfs, seed);
}

Samples ringtone(std::size_t frames, const std::vector<std::pair<double, double>>& tune, int rate, double dbfs,
                 unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase_of(0, 2 * std::numbers::pi);
    double tune_seconds = 0;
    for (const auto& [hertz, seconds] : tune) tune_seconds += seconds;
    const double offset = phase_of(random) / (2 * std::numbers::pi) * tune_seconds;
    std::vector<double> sound(frames);
    double phase = phase_of(random), energy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double within = std::fmod(static_cast<double>(i) / rate + offset, tune_seconds);
        double hertz = 0;
        for (const auto& [note, seconds] : tune) {
            if (within < seconds) {
                hertz = note;
                break;
            }
            within -= seconds;
        }
        phase = std::fmod(phase + 2 * std::numbers::pi * hertz / rate, 2 * std::numbers::pi);
        for (int h = 1; hertz > 0 && hertz * h < 6000; h += 2) sound[i] += std::sin(h * phase) / h;
        energy += sound[i] * sound[i];
    }
    const double gain = 32768 * std::pow(10, dbfs / 20) / std::sqrt(energy / static_cast<double>(frames));
    Samples samples(frames);
    std::ranges::transform(sound, samples.begin(), [&](double sample) {
        return static_cast<std::int16_t>(std::clamp(std::round(gain * sample), -32768.0, 32767.0));
    });
    return samples;
}

Samples trilling_ringtone(std::size_t frames, int rate, double dbfs, unsigned seed) {
    return ringtone(frames, {{300, 0.05}, {375, 0.05}}, rate, dbfs, seed);
}

Samples at_level(Samples sound, double dbfs) {
    return scaled(std::vector<double>(sound.begin(), sound.end()), dbfs);
}

Samples synthetic_speech(const std::string& text, int rate, const std::string& voice, std::optional<int> pitch) {
    const Temp_Folder folder;
    const std::string wave = folder / "speech.wav";
    const std::string raw = folder / "speech.s16";
    std::vector<std::string> speak{"espeak-ng", "-v", voice, "-w", wave};
    if (pitch) speak.insert(speak.end(), {"-p", std::to_string(*pitch)});
    speak.push_back(text);
    if (run(speak).status != 0 ||
        run({"sox", "-D", "-v", "0.5", wave, "-r", std::to_string(rate), "-c", "1", raw}).status != 0) {
        throw std::runtime_error("cannot synthesise speech with espeak-ng and sox");
    }
    Samples samples = read_samples(raw);
    trim_silence(samples);
    return samples;
}

Samples held_vowel(double seconds, int rate, const std::string& voice) {
    const Samples vowel = synthetic_speech("ah", rate, voice);
    const Temp_Folder folder;
    const std::string spoken = folder / "vowel.s16";
    const std::string held = folder / "held.s16";
    write_file(spoken, {reinterpret_cast<const char*>(vowel.data()), vowel.size() * sizeof(std::int16_t)});
    // sox slows down by at most 10 times in one step, so it takes two.
    const std::string tempo = std::to_string(std::sqrt(static_cast<double>(vowel.size()) / (seconds * rate)));
    const std::vector<std::string> raw{"-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r", std::to_string(rate)};
    std::vector<std::string> command{"sox"};
    for (const std::string& file : {spoken, held}) {
        command.insert(command.end(), raw.begin(), raw.end());
        command.push_back(file);
    }
    command.insert(command.end(), {"tempo", "-s", tempo, "tempo", "-s", tempo});
    if (run(command).status != 0) throw std::runtime_error("cannot stretch a vowel with sox");
    Samples samples = read_samples(held);
    trim_silence(samples);
    return samples;
}

Samples interleave(const std::vector<Samples>& channels) {
    Samples frames;
    for (std::size_t i = 0; i < channels.at(0).size(); ++i) {
        for (const auto& channel : channels) frames.push_back(channel.at(i));
    }
    return frames;
}

Samples channel_of(Sample_View frames, std::size_t channel, std::size_t channels) {
    Samples samples;
    for (std::size_t i = channel; i < frames.size(); i += channels) samples.push_back(frames[i]);
    return samples;
}

double rms(Sample_View samples) {
    double energy = 0;
    for (const double sample : samples) energy += sample * sample;
    return samples.empty() ? 0 : std::sqrt(energy / static_cast<double>(samples.size()));
}

double level_db(Sample_View samples) {
    return 20 * std::log10(rms(samples) / 32768);
}

double amplitude_at(Sample_View samples, double hertz, int rate) {
    std::complex<double> sum;
    double weights = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A Hann window, so that the sound need not hold a whole number of periods.
        const double weight = 1 - std::cos(phase_at(i, 1, static_cast<int>(samples.size())));
        sum += std::polar(1.0, phase_at(i, hertz, rate)) * (weight * samples[i]);
        weights += weight;
    }
    return weights > 0 ? 2 * std::abs(sum) / weights : 0;
}

double pitch(Sample_View samples, int rate) {
    // A crossing counts only after a real trough, so that noise around zero adds none.
    const double trough = -rms(samples) / 2;
    std::vector<double> crossings;
    bool armed = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double before = samples[i - 1];
        if (before < trough) armed = true;
        if (!armed || samples[i] < 0) continue;
        crossings.push_back(static_cast<double>(i) - samples[i] / (samples[i] - before));
        armed = false;
    }
    if (crossings.size() < 2) return 0;
    return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

int largest_step(Sample_View samples) {
    int largest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    return largest;
}

} // namespace com::zentravox::test
