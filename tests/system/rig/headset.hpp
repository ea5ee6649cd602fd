#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "support/audio_signal.hpp"

namespace com::zentravox::test {

/// A device that a thread drives in real time: a mono microphone and a stereo speaker.
///
/// A loaded machine makes it stutter, so it judges short stretches of sound and waits for a good one.
class Headset {
public:
    static constexpr int rate = 48000;

    /// A tenth of a second from the speaker.
    struct Sound {
        Samples left;
        Samples right;

        /// Whether one side is this tone: loud enough, at its pitch, and with little else.
        bool is_tone(double hertz) const;
        bool is_silent() const;
    };

    /// Ten milliseconds of a device: it records the mono block, and gives the stereo frames that it has played.
    using Cycle = std::function<Samples(const Samples& said)>;

    /// A custom device. The client library must run, and every handler must have closed the device before it is
    /// destroyed.
    explicit Headset(std::string id);
    /// The device of a sound backend, whose hardware the function stands for. It has no ID.
    explicit Headset(Cycle cycle);
    ~Headset();

    const std::string& id() const { return m_id; }

    /// Has the microphone repeat this sound, in place of what it said before. It starts out silent.
    void say(Samples mono);
    void say_tone(int hertz) { say(tone(hertz, rate, rate)); }
    void fall_silent() { say({}); }

    /// Waits for the next stretch that the speaker plays.
    Sound listen();

    /// Listens until a stretch passes the test. False if none does.
    [[nodiscard]] bool hears(const std::function<bool(const Sound&)>& test);
    [[nodiscard]] bool hears_tone(double hertz);

    /// The same for three silent stretches in a row.
    [[nodiscard]] bool hears_silence();

private:
    void run(const std::stop_token& stop, const Cycle& cycle);
    Samples cycle_custom_device(const Samples& said) const;
    Samples next_from_microphone();
    void keep_for_listener(const Samples& frames);

    const std::string m_id;

    std::mutex m_mutex; ///< Guards the next three.
    Samples m_said;
    std::size_t m_position = 0;
    Samples m_heard; ///< Interleaved. It fills up to one stretch.

    std::jthread m_thread;
};

} // namespace com::zentravox::test
