/*
 * Installs or packs the built tree and checks the result from a user's side. The C listings of the
 * readme are cut out, built against the installed kit and run as a server and two clients, one of
 * which must hear a tone. The steps depend on each other: installing and copying come first, then
 * the build, then the conversation, and each leaves its files in the test's folder for the next.
 */
#include <algorithm>
#include <regex>

#include <gmock/gmock.h>

#include "support/paths.hpp"
#include "support/pulse_audio.hpp"

namespace com::zentravox::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;

struct Installed_Kit : testing::Test {
    /// Runs a shell command in the test's folder, and gives its output.
    std::string shell(const std::string& command) const {
        // The variables carry the paths into the script, which can quote them as usual. -e stops
        // at the first command that fails, and the exec line merges errors into the output, so
        // that a failure shows its reason.
        const auto [status, output] = run({"env", "-C", folder.path(), "SOURCE=" + source_folder().string(),
                                           "BUILD=" + build_folder().string(), "sh", "-ec", "exec 2>&1\n" + command});
        EXPECT_EQ(status, 0) << command << '\n' << output;
        return output;
    }

    void install_and_copy_listings() const {
        shell(R"(cmake --install "$BUILD" --prefix "$PWD/kit")");
        const std::string readme = read_file(source_folder() / "README.md");
        // Carried from one listing to the next, so the readme must show the server before the
        // client.
        std::size_t end = 0;
        for (const char* file : {"server.c", "client.c"}) {
            // The inner search finds the next C fence and the outer one the first #include behind
            // it. The listing then runs up to the closing fence.
            const std::size_t start = readme.find("#include", readme.find("```c\n", end));
            end = readme.find("```", start);
            write_file(folder / file, readme.substr(start, end - start));
        }
    }

    /// A program of the kit's may print only the listing's own lines and its log records, nothing of a plug-in's.
    static void expect_only_known_lines(const std::string& output) {
        // The whole line has to match: a date, a time and a bar, or one name with a known phrase.
        // An empty line fails too.
        static const std::regex known(R"(\d{4}-\d\d-\d\d [\d:.]+\|.*|\w+ (has come|talks|is silent))");
        for (std::size_t start = 0, end; start < output.size(); start = end + 1) {
            // A last line without a line break gives npos, which is cut to the size of the output
            // and ends the loop.
            end = std::min(output.find('\n', start), output.size());
            const std::string line = output.substr(start, end - start);
            EXPECT_TRUE(std::regex_match(line, known)) << line;
        }
    }

    /// The first group of the next line that matches.
    static std::string await(Process& program, const std::string& pattern) {
        // Lines that do not match are checked and used up, so calls have to follow the order in
        // which the program prints.
        for (std::smatch match;;) {
            const std::string line = program.read_line().value();
            expect_only_known_lines(line);
            // The match refers into line, so its group is copied to the result before line goes. A
            // pattern without a group gives an empty text.
            if (std::regex_search(line, match, std::regex(pattern))) return match[1];
        }
    }

    void expect_a_conversation() {
        // Made before the programs start, and destroyed after them because it is declared first.
        Pulse_Audio sound;
        // stdbuf makes the program write line by line. Into a pipe the C library would otherwise
        // collect a block first, and await would get nothing to read. Port 0 lets the system
        // choose a free one, which the server's log then tells.
        Process server({"stdbuf", "-oL", folder / "server", "0"});
        const std::string port = await(server, R"(0\.0\.0\.0:(\d+))");
        Process ann({"stdbuf", "-oL", folder / "client", "Ann", port});
        Process bob({"stdbuf", "-oL", folder / "client", "Bob", port});
        await(server, "Ann has come|Bob has come");
        await(ann, "Bob talks");
        // One minute of samples, so the tone is not over before it is looked for.
        sound.say(tone(440, Pulse_Audio::rate, 60 * Pulse_Audio::rate));
        EXPECT_TRUE(sound.hears_tone(440, 200));

        // The clients end before their server. The end of input tells a program to stop, and its
        // output is read to the end before the wait, so that it cannot block on a full pipe.
        for (Process* program : {&ann, &bob, &server}) {
            program->close_input();
            expect_only_known_lines(program->read_all());
            EXPECT_EQ(program->wait(), 0);
        }
    }

    Temp_Folder folder;
};

TEST_F(Installed_Kit, ServesTheListingsOfTheReadmeThroughCMake) {
    install_and_copy_listings();
    shell(R"(cp "$SOURCE/tests/packaging/host_project/CMakeLists.txt" .
             cmake -G Ninja -DCMAKE_PREFIX_PATH="$PWD/kit" . && ninja)");
    expect_a_conversation();
}

TEST_F(Installed_Kit, ServesTheListingsOfTheReadmeThroughPkgConfig) {
    install_and_copy_listings();
    // Strict C99 with warnings as errors also holds the kit's headers to that standard. The rpath
    // lets the programs find the kit's libraries when they are run later.
    shell(R"(export PKG_CONFIG_PATH="$PWD/kit/lib/pkgconfig"
             for role in server client; do
                 cc -std=c99 -pedantic -Wall -Werror $role.c -o $role -Wl,-rpath,"$PWD/kit/lib" \
                     $(pkg-config --cflags --libs zentravox-$role)
             done)");
    expect_a_conversation();
}

TEST_F(Installed_Kit, IsPackedAsADebAndAsATarball) {
    // The packages land in the test's own folder, so the patterns below cannot pick up older ones.
    shell(R"(cpack --config "$BUILD/CPackConfig.cmake" -B .)");
    const auto holds_the_kit =
        AllOf(HasSubstr("/libzvxserver.so.1\n"), HasSubstr("/libzvxclient.so.1\n"),
              HasSubstr("/soundbackends/alsa_soundbackend.so"), HasSubstr("/zentravox/client.h"));
    EXPECT_THAT(shell("tar -tf zentravox-*.tar.gz"), holds_the_kit);
    EXPECT_THAT(shell("dpkg-deb --fsys-tarfile zentravox_*.deb | tar -t"), holds_the_kit);
    EXPECT_THAT(shell("dpkg-deb --field zentravox_*.deb Depends"), AllOf(HasSubstr("libopus"), HasSubstr("libasound")));
}

TEST_F(Installed_Kit, IsConfiguredWithoutAnyPackageOfTheTests) {
    shell(R"(cmake -G Ninja -S "$SOURCE" -B . -DZVX_BUILD_TESTS=OFF)");
    // grep returns 1 when it finds nothing, which is the wanted case here; "|| true" keeps that
    // from counting as a failed command.
    EXPECT_EQ(shell("grep -ioE 'gtest|gmock|javac|jni|wine|mingw|python|openssl' CMakeCache.txt || true"), "");
}

} // namespace
} // namespace com::zentravox::test
