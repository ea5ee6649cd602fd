/*
 * Holds conversations over a simulated Core Audio, and checks that a running one moves to a device
 * that becomes the default. A Headset gets its cycle from cycle_of, which also changes the
 * machine: it plugs in the device and makes it the default.
 */
#include "platform/flavours/conversation.hpp"
#include "standins/core_audio/control.hpp"
#include "standins/core_foundation/control.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;

Headset::Cycle cycle_of(const std::string& uid) {
    plug({.uid = uid, .name = uid, .outputs = 2, .inputs = 1});
    set_default_devices(uid, uid);
    // uid is copied into the function, which outlives this call. If the device plays nothing, the
    // result is silence with two samples per frame.
    return [uid](const Samples& said) {
        record(uid, said);
        return play(uid, said.size()).value_or(Samples(2 * said.size()));
    };
}

TEST(MacOS_Flavours, TalkThroughCoreAudio) {
    {
        Headset hardware(cycle_of("built in"));
        const Running_System system{.client_library = Client_Library({}, "")};
        expect_conversation("Core Audio", system.server, hardware);
    }
    EXPECT_EQ(core_audio().live_objects(), 0);
    EXPECT_EQ(core_foundation().live_objects(), 0);
}

TEST(MacOS_Flavours, SoundFollowsTheDefaultToADeviceThatIsPluggedIn) {
    Headset built_in(cycle_of("built in"));
    const Running_System system{.client_library = Client_Library({}, "")};
    User ann("Ann", system.server), bob("Bob", system.server);
    ann.open_devices();
    bob.headset().say_tone(1000);
    ASSERT_TRUE(built_in.hears_tone(1000));

    // Ann reopens nothing: making this headset is itself the change of default.
    Headset plugged_in(cycle_of("plugged in"));
    plugged_in.say_tone(440);
    EXPECT_TRUE(plugged_in.hears_tone(1000));
    EXPECT_TRUE(bob.headset().hears_tone(440));
    EXPECT_TRUE(built_in.hears_silence());
}

} // namespace
} // namespace com::zentravox::test
