#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/audio_signal.hpp"
#include "support/process.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {

/// Sets a variable of this process's environment until the scope ends. No other thread may be running meanwhile.
class Scoped_Variable {
public:
    Scoped_Variable(std::string name, const std::string& value);
    Scoped_Variable(const Scoped_Variable&) = delete;
    Scoped_Variable& operator=(const Scoped_Variable&) = delete;
    ~Scoped_Variable();

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

/// Gives this process and its children an ALSA configuration of their own, with nothing of the machine's in it.
class Alsa_Configuration {
public:
    explicit Alsa_Configuration(const std::string& text);

private:
    Temp_Folder m_folder;
    Scoped_Variable m_path;
};

/// A private sound server with a speaker and a microphone that run in real time, at 48 kHz in stereo.
///
/// While it lives they are the default devices of this process and its children, for PulseAudio and for ALSA; the ALSA
/// device "mapped" is the same with memory-mapped access. Create it on the main thread, before any other starts.
class Pulse_Audio {
public:
    static constexpr int rate = 48000;

    /// Throws if the server does not come up.
    Pulse_Audio();

    /// Starts to play mono sound into the microphone, in place of what was said before.
    void say(Sample_View mono);

    /// All that the speaker has played so far, as interleaved stereo.
    Samples heard() const;

    /// Waits until a tenth of a second from the speaker's left channel holds a tone of at least this amplitude.
    [[nodiscard]] bool hears_tone(double hertz, double amplitude) const;

private:
    Temp_Folder m_folder;
    Scoped_Variable m_server_address;
    Scoped_Variable m_cookie;
    Alsa_Configuration m_alsa;
    Process m_server;
    std::optional<Process> m_recorder;
    std::optional<Process> m_player;
};

} // namespace com::zentravox::test
