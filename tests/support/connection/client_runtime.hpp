#pragma once

#include <memory>
#include <string_view>

#include <boost/asio/io_context.hpp>

#include "audio/device/audio.hpp"
#include "audio/playback/engine/playback_callbacks.hpp"
#include "client/connection/server_connection_handler.hpp"
#include "client/net/udp_client.hpp"
#include "common/threads/async_callbacks.hpp"
#include "crypto_backend/cryptlib.hpp"
#include "http/revocation/background_action.hpp"

namespace com::zentravox::test {

/// What the client library would lend to a handler, by default with no sound backend. Nothing runs the I/O context.
struct Client_Runtime {
    explicit Client_Runtime(const ClientUIFunctions& callbacks, Datagram_Hook outgoing = nullptr,
                            std::string_view resources = "nosound")
        : host(callbacks),
          transport(2, nullptr, outgoing),
          audio(audio::create_audio(resources, nullptr, nullptr, nullptr, {})) {
        callback_thread.start();
        transport.run();
    }

    client::Connection_Services services(const Clock& clock = Clock::steady()) {
        return {transport, host, callback_thread, *audio, cryptlib, io, background_actions, nullptr, nullptr, clock};
    }

    ClientUIFunctions host;
    UDPClient transport;
    GlobcalAsyncCallbacks callback_thread;
    const std::unique_ptr<audio::I_Audio> audio;
    const zentravox3::voxnative_crypto::Cryptlib cryptlib;
    boost::asio::io_context io;
    zentravox3::zv_common::Background_Action_Observer background_actions;
};

/// A login with a new identity of security level 8.
client::Login_Request login_at(std::string address, unsigned port, std::string nickname = "me");

} // namespace com::zentravox::test
