#include "platform/android/jni/bootstrap.hpp"
#include "platform/flavours/conversation.hpp"
#include "standins/java/jvm.hpp"
#include "standins/opensl_es/control.hpp"
#include "support/paths.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;

Samples cycle(const Samples& said) {
    record_buffer(said);
    const Samples played = play_buffer().value_or(Samples(said.size()));
    return interleave({played, played});
}

void expect_conversation_on_android(const std::string& resources_folder) {
    zvxclient_android_initJni(java_vm(), application_context());
    {
        Headset hardware(cycle);
        const Running_System system{.client_library = Client_Library({}, resources_folder)};
        expect_conversation("OpenSL ES", system.server, hardware);
    }
    EXPECT_EQ(opensl_es().live_objects(), 0);
}

TEST(Android_Flavour, TalksThroughOpenSLES) {
    expect_conversation_on_android("");
}

// The plug-in learns its buffer size through them, and without one it would not start.
TEST(Android_Flavour, InitialisesPluginsWithTheJavaHandles) {
    opensl_es().fail("slCreateEngine", 1); // That of the built-in backend, which would take the plug-in's name.
    expect_conversation_on_android(build_folder() / "lib/flavours/soundbackends");
}

} // namespace
} // namespace com::zentravox::test
