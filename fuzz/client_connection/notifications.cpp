// Each line of the input is a command from the server to a connected handler that has both its devices.
// The handler keeps some state between inputs. Fuzz with -detect_leaks=0, which leaves the search for leaks to the end.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <zentravox/properties.h>

#include "client/net/packet_handler.hpp"
#include "common/text/string_helper.hpp"
#include "support/connection/connection_rig.hpp"

using namespace com::zentravox;

namespace {

struct Rig : test::Connection_Rig {
    Rig() {
        // Events are still built, but freed at once and on this thread. See `clean_up`.
        runtime.callback_thread.stop();
        add_device("headset");
        handler->registerCaptureDevice("custom", "headset");
        handler->registerPlaybackDevice("custom", "headset");
    }

    /// The key agreement would take a hundred times as long as the rest, so it is left out.
    void advance_to_stage_of(std::string_view input) {
        Error error;
        handler->startConnection(
            {.identity = std::make_unique<KeyManager>(key_pair, error), .address = "127.0.0.1", .port = 9});
        if (input.starts_with("init")) return;
        inject(welcome);
        if (input.starts_with("channellist")) return;
        for (const std::string_view command : view) inject(command);
        if (handler->getConnectStatus() != STATUS_CONNECTION_ESTABLISHED) std::abort();
    }

    /// Memory that an input leaves behind looks like a leak, and costs a scan of the heap that takes far longer.
    void clean_up() {
        inject("dummy_connectionlost");
        clock.advance(std::chrono::minutes(1)); // All resends are due, and leave the engine's schedule.
        handler->getPacketHandler().onTimerEvent(steady_milliseconds(clock));
        discard_output();
    }

    const std::string key_pair = login().identity->getKeyPair();
};

/// What a host might do in its callbacks. Every client in view must be in a channel that is.
void look_around(client::ServerConnectionHandler& handler) {
    std::vector<ClientID> clients;
    handler.getClientIDList(clients);
    for (const ClientID client : clients) {
        ChannelID channel = 0;
        std::string name;
        handler.getChannelOfClient(client, channel);
        if (handler.getChannelVariableAsUTF8String(channel, CHANNEL_NAME, name)) std::abort();
        int seconds = 0;
        handler.getChannelEmptySecs(channel, seconds);
        std::uint64_t ping = 0;
        handler.getConnectionVariableAsUInt64(client, CONNECTION_PING, ping);
    }
    handler.should_generate_voice_data(false);
    handler.updateSelfClient(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    const std::string_view input = text_of({data, size});
    rig.advance_to_stage_of(input);
    for (const std::string& command : StringHelper::split(input, '\n')) {
        rig.inject(command);
        look_around(*rig.handler);
    }
    rig.clean_up();
    return 0;
}
