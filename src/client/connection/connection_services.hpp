#pragma once

#include <zentravox/client_callbacks.h>

#include "base/clock.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox3::voxnative_crypto {
class Cryptlib;
}

namespace com::zentravox3::zv_common {
class Background_Action_Observer;
}

namespace com::zentravox {
class GlobcalAsyncCallbacks;
class UDPClient;
} // namespace com::zentravox

namespace com::zentravox::audio {
class I_Audio;
}

namespace com::zentravox::client {

class File_Transfers;
class Integration_Source;

/// What the library lends to its connection handlers. All of it must outlive them.
struct Connection_Services {
    UDPClient& transport;
    const ClientUIFunctions& host;
    GlobcalAsyncCallbacks& callback_thread;
    audio::I_Audio& audio;
    const zentravox3::voxnative_crypto::Cryptlib& cryptlib;

    /// For the timers of integrations.
    boost::asio::io_context& io_context;
    zentravox3::zv_common::Background_Action_Observer& background_actions;

    /// Either may be absent.
    File_Transfers* file_manager = nullptr;
    Integration_Source* integrations = nullptr;

    /// With any other clock, the owner drives the packet engine's timer.
    const Clock& clock = Clock::steady();
};

} // namespace com::zentravox::client
