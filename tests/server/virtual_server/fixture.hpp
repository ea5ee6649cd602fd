#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/commands/parameter_strings.hpp"
#include "common/encryption/crypt.hpp"
#include "server/virtual_server/rig/server_rig.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::test {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

/// A test of a virtual server. Whatever it does, every client's view must agree with the server at its end.
class Server_Test : public testing::Test, public Server_Rig {
protected:
    void TearDown() override {
        if (server) {
            EXPECT_EQ(disagreement(), "");
        }
    }

    /// A password as a client writes it into a command.
    static std::string sent(const std::string& password) {
        return ParameterStrings::escapeString(Crypt::getHashValue(password));
    }

    /// The invoker parameters of a UDP client.
    static std::string by(const Test_Client& client, const std::string& nickname) {
        return concat("invokerid=", client.id, " invokername=", nickname,
                      " invokeruid=", sent(Memory_Login::public_key));
    }

    static constexpr auto by_server = "invokerid=0 invokername=Server";
};

/// A running server with these permanent channels, and the clients 1 to 3 in the first:
///
///     1 (default)     2 ── 3 ── 4     5
class Running_Server : public Server_Test {
protected:
    explicit Running_Server(const std::string& properties = {}) : ann((launch(properties), join("Ann"))) { forget(); }

    Test_Client& ann;
    Test_Client& bob = join("Bob");
    Test_Client& eve = join("Eve");

private:
    void launch(const std::string& properties) {
        plan_channel(1, 0, "channel_flag_default=1");
        plan_channel(2, 0, "channel_order=1");
        plan_channel(3, 2);
        plan_channel(4, 3);
        plan_channel(5, 0, "channel_order=2");
        EXPECT_EQ(start(properties), Error::ok);
    }
};

} // namespace com::zentravox::test
