#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace com::zentravox::test {

/// 16-bit sound. Everything here works on one channel; `interleave` and `channel_of` lead to and from frames.
using Samples = std::vector<std::int16_t>;
using Sample_View = std::span<const std::int16_t>;

Samples tone(double hertz, int rate, std::size_t frames, double amplitude = 10000);

/// Uniform noise, the same for the same seed.
Samples white_noise(std::size_t frames, double amplitude, unsigned seed = 1);

/// Noise whose power falls by 3 dB an octave, at this RMS level in decibels of full scale; the same for the same seed.
Samples pink_noise(std::size_t frames, double dbfs, unsigned seed = 1);

/// Noise whose power falls by 6 dB an octave above 20 Hz, as a leaky sum of white noise, at this RMS level in decibels
/// of full scale; the same for the same seed.
Samples brown_noise(std::size_t frames, double dbfs, unsigned seed = 1);

/// Noise with all its power between the two frequencies, at this RMS level in decibels of full scale; the same for the
/// same seed.
Samples band_noise(std::size_t frames, double low_hertz, double high_hertz, int rate, double dbfs, unsigned seed = 1);

/// Steady sines of these frequencies and relative amplitudes, each of random phase, at this RMS level in decibels of
/// full scale; the same for the same seed.
Samples chord(std::size_t frames, const std::vector<std::pair<double, double>>& partials, int rate, double dbfs,
              unsigned seed = 1);

/// A steady buzz of a fundamental and its first harmonics, each weaker by 1/h and of random phase, at this RMS level in
/// decibels of full scale; the same for the same seed.
Samples harmonic_buzz(std::size_t frames, double fundamental, int harmonics, int rate, double dbfs, unsigned seed = 1);

/// A phone ringing: a tune of notes, each a frequency in hertz held for some seconds and made of odd harmonics at 1/h
/// up to 6 kHz, repeated without end, at this RMS level in decibels of full scale. A note of 0 Hz is a pause. The tune
/// starts somewhere within itself; the same for the same seed.
Samples ringtone(std::size_t frames, const std::vector<std::pair<double, double>>& tune, int rate, double dbfs,
                 unsigned seed = 1);

/// The ring of a phone: two tones a major third apart, 300 and 375 Hz, trilling 10 times a second.
Samples trilling_ringtone(std::size_t frames, int rate, double dbfs, unsigned seed = 1);

/// The sound made louder or quieter to this RMS level in decibels of full scale. Peaks beyond full scale saturate.
Samples at_level(Samples sound, double dbfs);

/// The text spoken by espeak-ng, without the silence around it, at the voice's own pitch or at this one (0 to 99).
/// Throws when espeak-ng or sox fails.
Samples synthetic_speech(const std::string& text, int rate, const std::string& voice = "en",
                         std::optional<int> pitch = std::nullopt);

/// The vowel "ah" spoken by espeak-ng and stretched by sox to about this long, without the silence around it.
Samples held_vowel(double seconds, int rate, const std::string& voice = "en");

/// Channels of equal length as frames.
Samples interleave(const std::vector<Samples>& channels);
Samples channel_of(Sample_View frames, std::size_t channel, std::size_t channels);

/// The root mean square, on the 16-bit scale.
double rms(Sample_View samples);

/// The RMS level in decibels of full scale; minus infinity for silence.
double level_db(Sample_View samples);

/// The amplitude of the sound's component at one frequency, whatever else it holds.
double amplitude_at(Sample_View samples, double hertz, int rate);

/// The frequency of a steady tone, from its zero crossings; 0 when there is none. Moderate noise does no harm.
double pitch(Sample_View samples, int rate);

/// The largest difference between neighbouring samples. A click in a tone shows as more than 2π·f/rate·amplitude.
int largest_step(Sample_View samples);

} // namespace com::zentravox::test
