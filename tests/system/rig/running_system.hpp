#pragma once

#include "system/rig/server.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {

/// Both libraries and one virtual server: a base for a fixture, or a variable.
///
///     Running_System system;
///     User ann("Ann", system.server), bob("Bob", system.server);
///     ann.headset().say_tone(440);
///     EXPECT_TRUE(bob.headset().hears_tone(440));
///     EXPECT_EQ(ann.request(zvxclient_requestSendServerTextMsg, "Hello"), ERROR_ok);
///     bob.await("onTextMessageEvent", {TEXT_TARGET_SERVER, any, ann.id(), "Ann", any, "Hello"});
struct Running_System {
    Server_Library server_library{};
    Client_Library client_library{};
    Server server{};
};

} // namespace com::zentravox::test
