/*
 * Runs the Windows programs under Wine against a private sound server. One test feeds a tone each
 * way through the plug-in and looks for it at the other end, the other runs the staged tests and
 * reads their report. Both share one Wine installation and one sound server, set up before the
 * first test and torn down after the last.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <optional>

#include "support/paths.hpp"
#include "support/pulse_audio.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using testing::ContainsRegex;

/// A private Windows installation. Its server is our child, and all its programs end with that.
class Wine {
public:
    Wine() {
        // A client that came before the server would start one of its own.
        EXPECT_TRUE(eventually([&] { return is_listening(); }));
        EXPECT_EQ(start({"wineboot", "--init"}).wait(), 0);
    }

    // Ends the programs through the server and then reaps it, all before the folder they use is
    // destroyed with the members.
    ~Wine() {
        Process({"wineserver", "--kill"}, m_environment).wait();
        m_server.wait();
    }

    Process start(std::vector<std::string> command) const {
        command.insert(command.begin(), "wine");
        return Process(command, m_environment);
    }

private:
    // Looks for a socket anywhere below the folder. The tree changes while it is walked, so errors
    // are taken as codes instead of exceptions. A walk cut short reports false and is simply
    // repeated.
    bool is_listening() const {
        std::error_code vanished;
        std::filesystem::recursive_directory_iterator entry(m_folder.path(), vanished), end;
        while (entry != end && !entry->is_socket(vanished)) entry.increment(vanished);
        return entry != end;
    }

    // Must stay the first member: the home, the environment and the server are built from it in
    // this order, and it is destroyed last.
    const Temp_Folder m_folder;
    const std::string m_home = m_folder.path();
    const std::vector<std::string> m_environment{
        "WINEPREFIX=" + m_home,
        "HOME=" + m_home,
        "TMPDIR=" + m_home,
        "XDG_RUNTIME_DIR=" + m_home,
        "WINEPATH=" + (build_folder() / "windows/lib/soundbackends").string(),
        "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=",
        "WINEDEBUG=-all",
        "DISPLAY=",
    };
    // The signal set by setpriv ends the server even if this process dies without running the
    // destructor.
    Process m_server{{"setpriv", "--pdeathsig", "TERM", "wineserver", "--foreground", "--persistent"}, m_environment};
};

class Direct_Sound : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The sound server comes first and goes last, so it outlives the programs that play
        // through it.
        sound.emplace();
        wine.emplace();
    }

    static void TearDownTestSuite() {
        wine.reset();
        sound.reset();
    }

    static std::string program(const char* name) { return build_folder() / "windows/bin" / name; }

    static inline std::optional<Pulse_Audio> sound;
    static inline std::optional<Wine> wine;
};

/// Whether the stereo sound holds the tone, at its level and without a click, for a quarter of a second. A busy machine
/// may tear it elsewhere.
bool holds_intact_tone(const Samples& stereo, double hertz) {
    constexpr std::size_t window = Pulse_Audio::rate / 4;
    const Samples left = channel_of(stereo, 0, 2);
    const int steepest = largest_step(tone(hertz, Pulse_Audio::rate, window));
    // Windows overlap by three quarters, so an intact stretch need not begin on a window's edge.
    // At a rate of 48000, windows of 12000 samples start every 3000. A sound shorter than one
    // window gives false.
    for (std::size_t start = 0; start + window <= left.size(); start += window / 4) {
        const auto part = Sample_View(left).subspan(start, window);
        // A click shows as a step larger than the clean tone ever makes, with 5 allowed for
        // rounding.
        if (largest_step(part) > steepest + 5) continue;
        if (std::abs(amplitude_at(part, hertz, Pulse_Audio::rate) - 10000) < 50) return true;
    }
    return false;
}

Samples samples_in(const std::filesystem::path& file) {
    const std::string bytes = read_file(file);
    // Rounds down to whole stereo frames, because the file may still be growing: 10 bytes give 4
    // samples.
    Samples samples(bytes.size() / 4 * 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), 2 * samples.size());
    return samples;
}

TEST_F(Direct_Sound, TheLibraryListsDevicesAndPlaysAndCapturesAToneIntact) {
    // Neither tone has whole periods in a block, so a block that is lost or repeated shows.
    const Temp_Folder folder;
    // Exactly one second, which holds 436 whole periods, so the host can loop the file without a
    // click at the seam.
    const Samples second = tone(436, Pulse_Audio::rate, Pulse_Audio::rate);
    const Samples played = interleave({second, second});
    write_file(folder / "played", {reinterpret_cast<const char*>(played.data()), 2 * played.size()});
    write_file(folder / "captured", {});
    Process host = wine->start({program("plugin_host.exe"), folder / "played", folder / "captured"});

    const std::string device = R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\} [^\r])";
    for (const std::string direction : {"playback", "capture"}) {
        EXPECT_THAT(host.read_line().value_or(""), ContainsRegex("^" + direction + " lists " + device));
        ASSERT_THAT(host.read_line().value_or(""), ContainsRegex("^" + direction + " runs 2 16 48000 3"));
    }

    // Lasts twice the patience, a share for each of the two waits below.
    sound->say(tone(1012, Pulse_Audio::rate, 2 * patience.count() * Pulse_Audio::rate));
    EXPECT_TRUE(eventually([&] { return holds_intact_tone(sound->heard(), 436); }));
    EXPECT_TRUE(eventually([&] { return holds_intact_tone(samples_in(folder / "captured"), 1012); }));
    // The line that the host waits for before it shuts down.
    host.write("\n");
    EXPECT_EQ(host.wait(), 0);
}

TEST_F(Direct_Sound, PassesItsStagedTests) {
    Process tests = wine->start({program("staged_test.exe")});
    const std::string report = tests.read_all();
    // Demands at least one passed test, since a run that finds none could also exit with 0.
    ASSERT_THAT(report, ContainsRegex(R"(\[  PASSED  \] [1-9])")) << report;
    EXPECT_EQ(tests.wait(), 0) << report;
}

} // namespace
} // namespace com::zentravox::test
