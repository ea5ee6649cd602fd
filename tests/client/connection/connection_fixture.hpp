/*
 * Gives the connection tests a handler on a test rig and reads its state back as plain text. The
 * getters hand a lambda to text_from(), which turns either the value or the error into a string,
 * so that a test compares both in the same way. A lost connection is played by injecting a
 * command.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zentravox/properties.h>

#include "support/connection/connection_rig.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::test {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// The leading space lets this follow a whole command or stand between a command's name and its
// other parameters.
inline const std::string by_bob = " invokerid=8 invokername=Bob invokeruid=B";

/// The event that ends a connection.
inline std::string ended(Error reason = Error::ok) {
    return concat("ConnectStatusChange 0 ", reason.code());
}

/// The getters give a property as text, or else the error's.
struct Connection_Fixture : testing::Test, Connection_Rig {
    using Connection_Rig::Connection_Rig;

    std::string own(std::size_t index) {
        return text_from([&](auto& text) { return handler->getClientSelfVariableAsUTF8String(index, text); });
    }
    std::string of_client(ClientID id, std::size_t index) {
        return text_from([&](auto& text) { return handler->getClientVariableAsUTF8String(id, index, text); });
    }
    std::string of_channel(ChannelID id, std::size_t index) {
        return text_from([&](auto& text) { return handler->getChannelVariableAsUTF8String(id, index, text); });
    }
    std::string of_server(std::size_t index) {
        return text_from([&](auto& text) { return handler->getServerVariableAsUTF8String(index, text); });
    }

    template <class Value = std::string>
    static std::string text_from(auto getter) {
        Value value{};
        const Error error = getter(value);
        // A failed getter yields its message, such as "not connected", and whatever it left in the
        // value is dropped.
        return error ? error.message() : concat(value);
    }

    void lose_connection() {
        inject("dummy_connectionlost immediate=1");
        // The events of the loss are read and dropped here, so that they do not show up in the
        // test's next check.
        events();
    }

    Log_Capture log;
};

} // namespace com::zentravox::test
