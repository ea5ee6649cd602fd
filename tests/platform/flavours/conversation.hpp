#pragma once

#include <gtest/gtest.h>

#include <string>

#include "system/rig/running_system.hpp"

namespace com::zentravox::test {

/// Ann is on the default devices of the library's default mode, and Bob on a custom device. Each hears the other's
/// tone.
inline void expect_conversation(const std::string& mode, const Server& server, Headset& anns_hardware) {
    User ann("Ann", server), bob("Bob", server);
    ann.open_devices();
    EXPECT_EQ(ann.get(zvxclient_getCurrentPlayBackMode), mode);
    EXPECT_EQ(ann.get(zvxclient_getCurrentCaptureMode), mode);

    anns_hardware.say_tone(440);
    bob.headset().say_tone(1000);
    EXPECT_TRUE(bob.headset().hears_tone(440));
    EXPECT_TRUE(anns_hardware.hears_tone(1000));
}

} // namespace com::zentravox::test
