/*
 * Runs whole conversations through the iOS plug-in over simulated iOS audio, with and without an
 * interruption. The fixture names the folder of the private frameworks before a test makes its
 * library, and cycle moves one block both ways for the Headset.
 */
#include "platform/flavours/conversation.hpp"
#include "standins/core_foundation/control.hpp"
#include "standins/ios_audio/control.hpp"
#include "support/paths.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;

constexpr unsigned interruption_began = 1;
constexpr unsigned interruption_ended = 0;

/// An application that ships the plug-in among its private frameworks.
class IOS_Flavour : public testing::Test {
protected:
    IOS_Flavour() { set_private_frameworks_folder(build_folder() / "lib/ios/Frameworks"); }

    void TearDown() override {
        // Work still waiting in the main queue may hold objects, so it is run before they are
        // counted.
        ios_audio::run_main_queue();
        EXPECT_EQ(ios_audio::control().live_objects(), 0);
        EXPECT_EQ(core_foundation().live_objects(), 0);
    }

    static Samples cycle(const Samples& said) {
        Samples played = ios_audio::pump(said.size(), said).played;
        // Where nothing or too little was played, resize fills up with zeros, so the headset gets
        // stereo sound of the expected length.
        played.resize(2 * said.size());
        return played;
    }
};

TEST_F(IOS_Flavour, TalksThroughThePluginInItsBundle) {
    Headset phone(cycle);
    const Running_System system{.client_library = Client_Library({}, "")};
    expect_conversation("Core Audio iOS", system.server, phone);
}

TEST_F(IOS_Flavour, SoundReturnsAfterAnInterruption) {
    Headset phone(cycle);
    const Running_System system{.client_library = Client_Library({}, "")};
    User ann("Ann", system.server), bob("Bob", system.server);
    ann.open_devices();
    bob.headset().say_tone(1000);
    ASSERT_TRUE(phone.hears_tone(1000));

    ios_audio::interrupt(interruption_began);
    EXPECT_TRUE(phone.hears_silence());
    ios_audio::interrupt(interruption_ended);
    phone.say_tone(440);
    EXPECT_TRUE(phone.hears_tone(1000));
    EXPECT_TRUE(bob.headset().hears_tone(440));
}

} // namespace
} // namespace com::zentravox::test
