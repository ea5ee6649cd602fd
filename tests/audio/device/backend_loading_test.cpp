/*
 * Checks how the device manager finds, accepts, starts and ends sound backends, and what reaches
 * the log on the way. Scripted plugins are copied into search folders first, because the manager
 * loads them while it is constructed. Each scripted system records the calls made to it, and
 * take_calls hands these over and empties the record, so a test can look at one phase at a time.
 * The last part replaces the plugin library with a backend object built into the program, which
 * passes through the same manager.
 */
#include <thread>

#include "device_fixture.hpp"

namespace com::zentravox::audio {
namespace {

using Backend_Loading = Device_Fixture;

// Two plugins give two modes for either direction. Script becomes the default because Other has
// the larger prio, 200, and an empty mode name in the later queries stands for that default.
TEST_F(Backend_Loading, MakesAModeOfEachPluginAndPrefersTheSmallestPriority) {
    second_system.script.info = {.apiVersion = 1, .name = "Other", .prio = 200, .hasCustomDefaultHandling = 1};
    // This default is deliberately missing from the device list below. With
    // hasCustomDefaultHandling set, the plugin's answer is accepted without a matching list entry.
    second_system.defaults[DEVICETYPE_PLAYBACK] = "pseudo";
    second_system.devices[DEVICETYPE_PLAYBACK] = {std::string(300, 'a'), "B"};
    second_system.install(plugins, "other_soundbackend.so");
    load();

    EXPECT_THAT(devices->getModeList(MODE_CAPTURE), ElementsAre("Other", "Script"));
    EXPECT_EQ(devices->getDefaultMode(MODE_PLAYBACK), "Script");
    EXPECT_THAT(
        devices->getDeviceList(MODE_CAPTURE, ""),
        ElementsAre(Audio_Device_Info{"headset", "The headset"}, Audio_Device_Info{"microphone", "The microphone"}));
    EXPECT_EQ(devices->getDefaultDevice(MODE_PLAYBACK, ""), (Audio_Device_Info{"speaker", "The speaker"}));

    // No listed device supplies a display name for pseudo, so it is reported as "Default".
    EXPECT_EQ(devices->getDefaultDevice(MODE_PLAYBACK, "Other"), (Audio_Device_Info{"pseudo", "Default"}));
    // Ids and display names are limited to 247 characters: the id of 300 is cut to 247, and "The "
    // plus 243 letters gives 247 again. "B" comes first although it was scripted second, since
    // capitals sort before small letters.
    EXPECT_THAT(devices->getDeviceList(MODE_PLAYBACK, "Other"),
                ElementsAre(Audio_Device_Info{"B", "The B"},
                            Audio_Device_Info{std::string(247, 'a'), "The " + std::string(243, 'a')}));
    EXPECT_THAT(devices->getDeviceList(MODE_PLAYBACK, "absent"), IsEmpty());
}

// The rejections happen at different stages. Version, support and name are examined before the
// plugin is started, so those three record no calls, while the failing one gets as far as
// initialize. A rejected plugin must not stop the search, as the messages from the other files
// show.
TEST_F(Backend_Loading, DropsPluginsThatCannotBeUsedAndSaysWhy) {
    test::Scripted_Sound_System newer, unsupported, reserved, failing;
    newer.script.info.apiVersion = 2;
    unsupported.script.supported = false;
    reserved.script.info.name = "custom";
    failing.answer = [](auto&) { return ERR_OS_ERROR; };
    // The counter is raised before use, so the files are numbered 1 to 4 in list order, and
    // unsupported becomes 2_soundbackend.so, the name expected in the log.
    for (int number = 0; auto* bad : {&newer, &unsupported, &reserved, &failing}) {
        bad->install(plugins, concat(++number, "_soundbackend.so"));
    }
    copy_file(test::built_plugin("incomplete_plugin"), plugins / "incomplete_soundbackend.so");
    test::write_file(plugins / "text_soundbackend.so", "no library");
    // The fixture's own system is not installed here, so no usable plugin is left and the mode
    // list can be empty.
    create_manager();

    EXPECT_THAT(devices->getModeList(MODE_PLAYBACK), IsEmpty());
    for (auto* bad : {&newer, &unsupported, &reserved}) EXPECT_THAT(bad->take_calls(), IsEmpty());
    // A plugin whose initialize fails gets no finalize.
    EXPECT_THAT(failing.take_calls(), ElementsAre("initialize"));
    for (const char* text : {"2_soundbackend.so reports no support", "custom is an protected mode_id name.",
                             "Script error: OS_ERROR", "Soundbackend initialization failed.", "text_soundbackend.so: ",
                             "Could not load \"zvxsoundbackend_getErrorString\" from backend dynamic library",
                             "Did not load any sound backends."}) {
        EXPECT_TRUE(log.contains(text)) << text;
    }
}

// Both plugins report the name Script. The additional folder is searched before the plugins
// folder, so its copy is started, and the later one is turned away before initialize is called.
TEST_F(Backend_Loading, KeepsTheFirstOfTwoWithOneName) {
    system.install(resources / "first");
    second_system.install(plugins);
    create_manager({linux_discovery, {resources / "first"}});
    EXPECT_THAT(system.take_calls(), ElementsAre("initialize"));
    EXPECT_THAT(second_system.take_calls(), IsEmpty());
    EXPECT_TRUE(log.contains("sound mode_id Script is already loaded"));
}

TEST_F(Backend_Loading, NosoundLoadsNothingAndSaysNothing) {
    system.install(plugins);
    // Built directly so that "nosound" can be passed. A usable plugin lies in the folder, yet it
    // is not loaded, and even the message about having no backends is left out.
    devices.emplace(capture, playback, nullptr, "nosound", Sound_Platform{linux_discovery, {plugins}});
    EXPECT_EQ(devices->getDefaultMode(MODE_PLAYBACK), "");
    EXPECT_THAT(log.records(), IsEmpty());
    EXPECT_EQ(connect().open(MODE_PLAYBACK), Error::device_not_registered_known);
}

// Notifications can arrive while the manager is itself inside a call to the plugin, on the same
// thread or on another. Neither case may deadlock, and the removal of speaker announced this way
// leaves both playback devices listed and reports no list change.
TEST_F(Backend_Loading, APluginMayNotifyWhileItStartsAndEndsFromAnyThread) {
    // Earlier lies in the folder searched first, so one mode is already registered when Script
    // starts to notify.
    second_system.script.info.name = "Earlier";
    second_system.install(resources / "first");
    system.answer = [&](auto&) {
        const auto notify = [&] { system.host->announce_removed(DEVICETYPE_PLAYBACK, "speaker"); };
        notify();
        // Joining inside the call is the point: if the manager held a lock that the notification
        // needs, this would never return.
        std::thread(notify).join();
        return ERR_OK;
    };
    system.install(plugins);
    create_manager({linux_discovery, {resources / "first"}});
    EXPECT_EQ(devices->getDeviceList(MODE_PLAYBACK, "Script").size(), 2U);
    devices.reset();
    EXPECT_THAT(list_changes, IsEmpty());
}

TEST_F(Backend_Loading, ClosesOpenDevicesBeforeItFinalises) {
    load();
    test::Fake_Connection_Audio connection;
    {
        Playback_Base* engine = nullptr;
        DecodeManager* decoders = nullptr;
        // openPlaybackDevice expects the caller to hold the manager's lock. The block releases it
        // before the manager is destroyed, since the lock refers to that manager.
        const Sound_Device_Manager::Lock lock(&*devices);
        ASSERT_EQ(devices->openPlaybackDevice(engine, decoders, &connection, "", ""), Error::ok);
    }
    // Discards the calls of loading and opening, so that the final check sees only the shutdown.
    system.take_calls();
    devices.reset();
    // The playback manager outlives both the device manager and the local connection, so the
    // connection has to be taken out before it goes out of scope.
    playback.unregister_device(&connection);
    EXPECT_THAT(system.take_calls(), ElementsAre("stop playback speaker", "close playback speaker", "finalize"));
}

// A log line is the text, " - " and the device id, which leaves "odd - " when no device is given.
// A level outside the known values is logged as an error instead of being dropped, and the channel
// is the plugin's name.
TEST_F(Backend_Loading, LogsAPluginsMessagesOnItsChannelAndSurvivesAnUnknownLevel) {
    load();
    system.host->message(MESSAGELEVEL_WARNING, "late", "speaker");
    EXPECT_EQ(log.records().back().message, "late - speaker");
    EXPECT_EQ(log.records().back().level, LogLevel_WARNING);
    system.host->message(static_cast<zvxsoundbackend_messageLevel>(6), "odd");
    EXPECT_EQ(log.records().back().message, "odd - ");
    EXPECT_EQ(log.records().back().level, LogLevel_ERROR);
    EXPECT_EQ(log.records().back().channel, "Script");
}

/// Offers one device, and cannot start it.
class Built_In_Backend final : public I_Sound_Backend {
    using Text = const std::string&;

    // Ignores the code, so a logged failure of this backend reads START whichever call it came
    // from.
    std::string get_error_string(int) const override { return "START"; }
    std::string_view name() const override { return "Built in"; }
    std::uint32_t prio() const override { return 1; }
    bool has_custom_default_handling() const override { return true; }
    bool has_custom_device_names() const override { return false; }
    int lock_dsp() override { return ERR_OK; }
    int unlock_dsp() override { return ERR_OK; }
    // Listing fails, but the default "one" can still be asked for. As custom default handling is
    // on, that is enough for an opening to go ahead.
    Backend_Result<std::vector<Audio_Device_Info>> get_devices(std::int8_t) override { return ERR_OS_ERROR; }
    Backend_Result<Audio_Device_Info> get_default_device(std::int8_t) override {
        return Audio_Device_Info{"one", "One"};
    }
    // A format that passes the checks: mask 3 has two bits set for two channels. The opening
    // therefore gets as far as start_device, which refuses.
    Backend_Result<Device_Format> open_device(std::int8_t, Text, std::uint32_t) override {
        return Device_Format{2, 16, 48000, 3};
    }
    int close_device(std::int8_t, Text, std::uint32_t) override { return ERR_OK; }
    int start_device(std::int8_t, Text, std::uint32_t) override { return ERR_START; }
    int stop_device(std::int8_t, Text, std::uint32_t) override { return ERR_OK; }
    Backend_Result<Device_Format> associate_aec_device(Text, Text, std::uint32_t) override { return Device_Format{}; }
    int wait_for_closed_devices() override { return ERR_OK; }
};

TEST_F(Backend_Loading, ABuiltInBackendIsAModeLikeAnyOther) {
    // The factory may already log through the callbacks before it has returned a backend. The null
    // pointer takes the place of the device id, hence "starting - " with nothing after the dash.
    create_manager({.rule = ios_discovery, .create_built_in = [](const zvxsoundbackend_globalCallbacks& callbacks) {
                        callbacks.message(callbacks.callbackParam, nullptr, "starting", MESSAGELEVEL_INFO);
                        return std::unique_ptr<I_Sound_Backend>(std::make_unique<Built_In_Backend>());
                    }});
    EXPECT_TRUE(log.contains("starting - "));
    EXPECT_EQ(connect().open(MODE_PLAYBACK), Error::could_not_open_playback_device);
    EXPECT_TRUE(log.contains("Built in error: START"));
}

TEST_F(Backend_Loading, PluginsAreStillLoadedWhenTheBuiltInBackendFails) {
    system.install(plugins);
    // The factory returns an error code in place of a backend. That costs only the built-in mode,
    // and Script is still loaded from its folder.
    create_manager({.rule = linux_discovery, .create_built_in = [](auto&) { return int{ERR_OS_ERROR}; }});
    EXPECT_THAT(devices->getModeList(MODE_PLAYBACK), ElementsAre("Script"));
}

} // namespace
} // namespace com::zentravox::audio
