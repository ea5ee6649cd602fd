/*
 * Checks which directory entries each platform's rule takes for a plugin, and which folders a
 * search then reads, in what order. The rules are checked against a table, without a disk. The
 * searches run over empty files in a temporary folder, with a loader that only records the paths
 * it is offered, and their warnings are read from a log capture that lives as long as the fixture.
 */
#include "audio/backend/plugin_discovery.hpp"

#include <gmock/gmock.h>

#include "support/log_capture.hpp"
#include "support/paths.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::audio {
namespace {

using testing::ElementsAre;

TEST(Plugin_Discovery, EachPlatformKnowsItsPluginsByName) {
    const struct {
        Discovery_Rule rule;
        std::string_view entry, library;
    } cases[]{
        {linux_discovery, "alsa_soundbackend.so", "alsa_soundbackend.so"},
        {linux_discovery, "_old_alsa_soundbackend.so", ""},
        {linux_discovery, "_soundbackend.so", ""},
        {linux_discovery, "libother.so", ""},
        {linux_discovery, "a_zv_soundbackend.framework", ""},
        {android_discovery, "liba_zv_soundbackend.so", "liba_zv_soundbackend.so"},
        {android_discovery, "liba_ZV_soundbackend.so", ""},
        {ios_discovery, "A_ZV_SoundBackend.framework", "A_ZV_SoundBackend.framework/A_ZV_SoundBackend"},
        {ios_discovery, "_zv_soundbackend.framework", "_zv_soundbackend.framework/_zv_soundbackend"},
        {ios_discovery, "a_zv_soundbackend2.framework", ""},
        {ios_discovery, ".framework", ""},
        {ios_discovery, "a_zv_soundbackend.dylib", ""},
        {macos_discovery, "a_zv_soundbackend.framework", "a_zv_soundbackend.framework/a_zv_soundbackend"},
        {macos_discovery, "any.dylib", "any.dylib"},
        {macos_discovery, "_old_any.dylib", ""},
        {macos_discovery, ".dylib", ""},
    };
    // A refused entry has no value and is compared as the empty text of its row. For a framework
    // the library is the file inside the folder that bears the folder's name without its
    // extension.
    for (const auto& row : cases)
        EXPECT_EQ(plugin_library_of(row.rule, row.entry).value_or(""), row.library) << row.entry;
}

class Plugin_Search : public testing::Test {
protected:
    std::string make(const std::string& name) const {
        create_directories((folder / name).parent_path());
        test::write_file(folder / name, "");
        // The full path is returned because the searches are expected to report exactly this
        // spelling.
        return folder / name;
    }

    std::vector<std::string> search(const Sound_Platform& platform, const std::string& resources) const {
        std::vector<std::string> found;
        // Nothing is opened here, so empty files will do as plugins, and `found` keeps the order
        // of the calls.
        const Plugin_Loader loader{[&](const std::string& path) { found.push_back(path); }, [] { return false; }};
        EXPECT_TRUE(discover_plugins(platform, resources, loader));
        return found;
    }

    const test::Temp_Folder folder;
    const test::Log_Capture log;
};

TEST_F(Plugin_Search, ReadsThePlatformsFolderAndThenTheResourcesEachOnce) {
    const auto first = make("lib/soundbackends/a_soundbackend.so");
    const auto second = make("resources/soundbackends/b_zv_soundbackend.so");
    const Sound_Platform platform{linux_discovery, {folder / "lib/soundbackends"}};
    EXPECT_THAT(search(platform, folder / "resources"), ElementsAre(first, second));
    EXPECT_THAT(search(platform, folder / "resources/"), ElementsAre(first, second));
    // This path leads back to the platform's own folder by another spelling, so its plugin must be
    // reported once and not twice.
    EXPECT_THAT(search(platform, folder / "resources/../lib"), ElementsAre(first));
    // With the Android rule the plugin is found directly in the folder that is passed, without
    // "soundbackends" being added.
    EXPECT_THAT(search({android_discovery}, folder / "resources/soundbackends"), ElementsAre(second));
}

TEST_F(Plugin_Search, NeverLooksInTheWorkingDirectoryUnasked) {
    make("soundbackends/a_soundbackend.so");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_THAT(search(native_sound_platform(), ""), ElementsAre());
    // Asked for while the working directory is still the temporary folder, so an answer that
    // depended on it would differ from the expected one.
    const auto folders = native_sound_platform().folders;
    // Restored before the ASSERT below, which leaves the test when it fails and would strand later
    // tests in a deleted folder.
    std::filesystem::current_path(previous);
    ASSERT_EQ(folders.size(), 1U);
    // Unlike canonical, weakly_canonical accepts a path whose last part does not exist.
    EXPECT_EQ(std::filesystem::weakly_canonical(folders[0]),
              canonical(test::build_folder()) / "bin/tests/soundbackends");
}

TEST_F(Plugin_Search, ReportsAMissingFolderUnlessItIsTheLastResort) {
    search({linux_discovery, {folder / "absent"}}, folder / "nothing");
    // Both folders are missing, but just the platform's own is reported; the one under the
    // resources stays unmentioned.
    ASSERT_EQ(log.records().size(), 1U);
    EXPECT_EQ(log.records()[0].level, LogLevel_WARNING);
    EXPECT_TRUE(log.contains("Error resolving soundbackends folder (" + (folder / "absent").string() + "): "));

    make("soundbackends");
    search({linux_discovery}, folder.path());
    EXPECT_TRUE(log.contains(". No external soundbackends loaded."));
}

} // namespace
} // namespace com::zentravox::audio
