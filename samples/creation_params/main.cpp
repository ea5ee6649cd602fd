// A host with a menu, which describes virtual servers and channels in parameter holders and creates them from those.

#include <memory>

#include "support/events.hpp"
#include "support/key_pair_file.hpp"
#include "support/library.hpp"
#include "support/menu.hpp"
#include "support/virtual_server.hpp"

namespace {

using namespace sample;

constexpr uint64_t requested_server_id = 1;
// Sets the room in the server's holder, the end of the loop that fills it, and the first number
// that the menu gives to a new channel: 10 + 1 = 11.
constexpr int channel_count = 10;
constexpr uint64_t top_level = 0;

/// Releases a holder at the end of a scope.
using Holder_Owner = std::unique_ptr<void, decltype(&zvxserver_freeMemory)>;

/// Channels are numbered from 1, and the first is the default channel.
bool describe_channel(ZVXVirtualServerCreationParams* server, int number) {
    // For formats with two numbers, the channel's and then the error code; failed() fills in only
    // the code. True means failure, as with failed(), so both fit into one chain.
    const auto failed_for_channel = [&](unsigned error, const char* format) {
        if (error) std::printf(format, number, error);
        return error != ERROR_ok;
    };
    const std::string name = "channel " + std::to_string(number);

    // This holder is fetched from the server's holder rather than made here, so it gets no
    // Holder_Owner.
    ZVXChannelCreationParams* holder = nullptr;
    ZVXPropertySet* properties = nullptr;
    // The chain stops at the first failure, and the negation turns that into false. Its order
    // matters: the holder must be fetched before it is filled, and properties before the setters
    // use it. Slots count from 0, so channel 1 takes slot 0 and channel 10 slot 9, while the
    // number itself is the requested channel ID. For channels 2 to 10 the default flag's link is
    // simply false, and the chain goes on.
    return !(failed(zvxserver_getVirtualServerCreationParamsChannelCreationParams(server, number - 1, &holder),
                    "Error during getVirtualServerCreationParamsChannelCreationParams: %d\n") ||
             failed(zvxserver_setChannelCreationParams(holder, top_level, number),
                    "Error during setChannelCreationParams: %d\n") ||
             failed(zvxserver_getChannelCreationParamsVariables(holder, &properties),
                    "Error during getChannelCreationParamsVariables: %d\n") ||
             (number == 1 && failed_for_channel(zvxserver_setVariableAsInt(properties, CHANNEL_FLAG_DEFAULT, 1),
                                                "Error setting channel %d default: %d")) ||
             failed(zvxserver_setVariableAsInt(properties, CHANNEL_CODEC_QUALITY, best_codec_quality),
                    "Error setting channel quality: %d") ||
             failed_for_channel(zvxserver_setVariableAsString(properties, CHANNEL_NAME, name.c_str()),
                                "Error setting channel %d name: %d") ||
             failed_for_channel(zvxserver_setVariableAsInt(properties, CHANNEL_FLAG_PERMANENT, 1),
                                "Error setting channel %d permanent: %d"));
}

// Builds the whole description, channels included, and creates the server in one call at the end.
// The name is ignored, as the parameter exists only to fit the menu's create_server entry. Returns
// 0 if any step before the creation fails.
uint64_t create_server_from_holder(const std::string& /*name*/, int port, int slots) {
    const std::string key_pair = read_key_pair(port);

    ZVXVirtualServerCreationParams* holder = nullptr;
    if (failed(zvxserver_makeVirtualServerCreationParams(&holder),
               "Error during makeVirtualServerCreationParams: %d\n"))
        return 0;
    // Taken over only after the making succeeded. From here on every return frees the holder,
    // whether or not a server was created from it.
    const Holder_Owner owner(holder, zvxserver_freeMemory);

    ZVXPropertySet* properties = nullptr;
    // channel_count has to be set before describe_channel() asks for the slots, and the loop below
    // fills exactly that many.
    if (failed(zvxserver_setVirtualServerCreationParams(holder, port, nullptr, key_pair.c_str(), slots, channel_count,
                                                        requested_server_id),
               "Error during setVirtualServerCreationParams: %d\n") ||
        failed(zvxserver_getVirtualServerCreationParamsVariables(holder, &properties),
               "Error during getVirtualServerCreationParamsVariables: %d\n") ||
        failed(zvxserver_setVariableAsString(properties, VIRTUALSERVER_NAME, "Zentravox3 SDK Server"),
               "Error setting server name: %d\n") ||
        failed(zvxserver_setVariableAsString(properties, VIRTUALSERVER_PASSWORD, server_password()),
               "Error setting server password: %d\n")) {
        return 0;
    }
    // A single channel that cannot be described abandons the server, before anything has been
    // created.
    for (int number = 1; number <= channel_count; ++number) {
        if (!describe_channel(holder, number)) return 0;
    }

    // Starts at 0, so a failed creation that stores no ID gives the same result as the early
    // returns. The call to failed() is there just for its message.
    uint64_t server = 0;
    failed(zvxserver_createVirtualServer2(holder, CREATION_FLAG_NONE, &server),
           "Error during createVirtualServer2: %d\n");
    return server;
}

// Adds one channel to an existing server from a holder of its own. Unlike the channels in
// describe_channel(), this holder is made here and so must be freed here.
void create_channel_from_holder(uint64_t server, const std::string& name) {
    ZVXChannelCreationParams* holder = nullptr;
    if (failed(zvxserver_makeChannelCreationParams(&holder), "Failed to make channel creation params: %d\n")) return;
    const Holder_Owner owner(holder, zvxserver_freeMemory);

    // describe_channel() requests a fixed ID, whereas 0 requests none; the ID that was given comes
    // back in channel.
    constexpr uint64_t any_id = 0;
    ZVXPropertySet* properties = nullptr;
    uint64_t channel = 0;
    // Creation is the last link, so a failed setter leaves the server without a half-described
    // channel. All paths free the holder through owner.
    if (failed(zvxserver_setChannelCreationParams(holder, top_level, any_id),
               "Failed to set channel creation params: %d\n") ||
        failed(zvxserver_getChannelCreationParamsVariables(holder, &properties),
               "Failed to get variables from channel creation params: %d\n") ||
        failed(zvxserver_setVariableAsInt(properties, CHANNEL_CODEC_QUALITY, best_codec_quality),
               "Error setting channel quality: %d") ||
        failed(zvxserver_setVariableAsString(properties, CHANNEL_NAME, name.c_str()),
               "Failed to set channel name: %d\n") ||
        failed(zvxserver_setVariableAsInt(properties, CHANNEL_FLAG_PERMANENT, 1),
               "Failed to make channel permanent: %d\n") ||
        failed(zvxserver_setVariableAsString(properties, CHANNEL_TOPIC, "My topic"),
               "Failed to set channel topic: %d\n") ||
        failed(zvxserver_createChannel(server, holder, CREATION_FLAG_NONE, &channel),
               "Failed to create channel: %d\n")) {
        return;
    }
    std::printf("\nCreated channel: %" PRIu64 "\n\n", channel);
}

bool run() {
    std::printf("Server running\n");
    if (!print_version()) return false;
    // The initializers are evaluated in order, so the server is created before the menu starts.
    // The empty name does no harm, since create_server_from_holder() does not read it.
    run_menu({
        .server = create_server_from_holder({}, default_port, default_slots),
        .next_channel_number = channel_count + 1,
        .create_server = create_server_from_holder,
        .create_channel = create_channel_from_holder,
    });
    return true;
}

} // namespace

int main() {
    ServerLibFunctions callbacks = printing_callbacks();
    // The result of print_arrival() is dropped and the refusal pointer is not even named, so this
    // handler turns nobody away.
    callbacks.onClientConnectedEvent = [](uint64_t server, uint16_t client, uint64_t channel, unsigned*) {
        print_arrival(server, client, channel);
    };

    return run_with_library(callbacks, run);
}
