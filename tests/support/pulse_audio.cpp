/*
 * Runs a PulseAudio server of its own in a temporary folder, with one null sink as the speaker and
 * another whose monitor is the microphone. Environment variables lead this process and its
 * children there until destruction restores them. parec keeps writing what the speaker plays to
 * heard.raw, which heard() and hears_tone() read, while say() plays said.raw through pacat.
 */
#include "support/pulse_audio.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

constexpr const char* pulse_devices = R"(
    pcm.default { type pulse }
    pcm.mapped { type mmap_emul; slave.pcm { type pulse } })";

// The option -n leaves out the default startup script, so only server.pa is run, and an idle time
// of -1 keeps the server up while no client is connected.
Process start_server(const Temp_Folder& folder) {
    const std::string home = folder.path();
    // The socket comes last, so that whoever can connect finds everything else in place.
    write_file(folder / "server.pa",
               "load-module module-null-sink sink_name=speaker rate=48000 norewinds=1\n"
               "load-module module-null-sink sink_name=microphone rate=48000 norewinds=1\n"
               "set-default-sink speaker\n"
               "set-default-source microphone.monitor\n"
               "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                   home + "/socket\n");
    // With setpriv the server ends even if the test crashes, and its clients end with it.
    return Process({"setpriv", "--pdeathsig", "KILL", "pulseaudio", "-n", "--file=" + home + "/server.pa",
                    "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm", "--realtime=no",
                    "--high-priority=no", "--log-level=error"},
                   {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home});
}

std::vector<std::string> stream_command(const char* program, const char* device, const char* channels,
                                        const std::string& file) {
    return {program,      "--raw",  "--format=s16le", "--rate=48000", "--latency-msec=20",
            "--channels", channels, "--device",       device,         file};
}

} // namespace

Scoped_Variable::Scoped_Variable(std::string name, const std::string& value) : m_name(std::move(name)) {
    // Copied at once, since setenv may invalidate what getenv returned.
    if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
    ::setenv(m_name.c_str(), value.c_str(), 1);
}

Scoped_Variable::~Scoped_Variable() {
    // A variable that was unset before is removed again, which differs from setting it to an empty
    // text.
    m_previous ? ::setenv(m_name.c_str(), m_previous->c_str(), 1) : ::unsetenv(m_name.c_str());
}

// m_path is built from m_folder, so the folder must stay declared first.
Alsa_Configuration::Alsa_Configuration(const std::string& text) : m_path("ALSA_CONFIG_PATH", m_folder / "alsa.conf") {
    write_file(m_folder / "alsa.conf", text);
}

// Members start in the order of their declaration: the folder, the variables that point into it,
// then the server. They end in reverse, so the player and the recorder are gone before the server,
// and the folder goes last.
Pulse_Audio::Pulse_Audio()
    : m_server_address("PULSE_SERVER", "unix:" + (m_folder / "socket").string()),
      m_cookie("PULSE_COOKIE", m_folder / "cookie"),
      m_alsa(pulse_devices),
      m_server(start_server(m_folder)) {
    // The socket can exist before the server answers, so pactl must succeed too. Looking for the
    // socket first saves starting pactl in vain.
    if (!eventually([&] { return exists(m_folder / "socket") && run({"pactl", "info"}).status == 0; })) {
        throw std::runtime_error("PulseAudio did not start");
    }
    // Makes the file exist for heard() before parec has opened it.
    write_file(m_folder / "heard.raw", {});
    m_recorder.emplace(stream_command("parec", "speaker.monitor", "2", m_folder / "heard.raw"));
    // The monitor of a null sink delivers silence while nothing plays, so the file grows without
    // any sound.
    if (!eventually([&] { return !heard().empty(); })) throw std::runtime_error("The speaker is not being recorded");
}

void Pulse_Audio::say(Sample_View mono) {
    // Ends the previous player before the file that it reads is rewritten.
    m_player.reset();
    write_file(m_folder / "said.raw", {reinterpret_cast<const char*>(mono.data()), mono.size_bytes()});
    m_player.emplace(stream_command("pacat", "microphone", "1", m_folder / "said.raw"));
}

Samples Pulse_Audio::heard() const {
    const std::string bytes = read_file(m_folder / "heard.raw");
    // Rounds down to whole stereo frames of 4 bytes, as parec may be halfway through one: 4099
    // bytes give 2048 samples.
    Samples samples(bytes.size() / (2 * sizeof(std::int16_t)) * 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

bool Pulse_Audio::hears_tone(double hertz, double amplitude) const {
    constexpr std::size_t window = rate / 10;
    // Counts the frames already judged and survives between polls, so each window of 4800 frames
    // is judged once. It starts at zero, so a tone played before the call counts as well.
    std::size_t judged = 0;
    return eventually([&] {
        // The first window needs 4800 * 4 = 19200 bytes; until then the file is not read.
        if (file_size(m_folder / "heard.raw") < (judged + window) * 2 * sizeof(std::int16_t)) return false;
        const Samples left = channel_of(heard(), 0, 2);
        for (; judged + window <= left.size(); judged += window) {
            if (amplitude_at(Sample_View(left).subspan(judged, window), hertz, rate) >= amplitude) return true;
        }
        return false;
    });
}

} // namespace com::zentravox::test

/// PulseAudio's client library passes memory between its threads through lock-free lists, whose ordering the thread
/// sanitizer cannot see. None of our code runs beneath that library, so this hides no race of ours.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libpulsecommon\nrace:libpulse.so\n";
}
