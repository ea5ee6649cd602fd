#include "support/virtual_server.hpp"

#include <algorithm>
#include <cstdlib>

#include "support/key_pair_file.hpp"
#include "support/library.hpp"

namespace sample {
namespace {

bool raise_codec_quality(uint64_t server, uint64_t channel) {
    if (failed(zvxserver_setChannelVariableAsInt(server, channel, CHANNEL_CODEC_QUALITY, best_codec_quality),
               "Couldn't set channel codec quality: %d\n"))
        return false;
    const unsigned result = zvxserver_flushChannelVariable(server, channel);
    const bool unchanged = result == ERROR_ok_0x0003;
    return unchanged || !failed(result, "Error flushing channel variables: %d\n");
}

} // namespace

const char* server_password() {
    const char* password = std::getenv("ZVX_SAMPLE_PASSWORD");
    return password ? password : "quokka";
}

std::string choose_identity(int port) {
    std::string key_pair = read_key_pair(port);
    std::printf("Creating virtual server %s\n", key_pair.empty() ? "with a new identity" : "from the stored keypair");
    return key_pair;
}

uint64_t create_server(const std::string& name, int port, int slots, const std::string& key_pair) {
    uint64_t server = 0;
    if (const unsigned error =
            zvxserver_createVirtualServer(port, "0.0.0.0, ::", name.c_str(), key_pair.c_str(), slots, &server)) {
        std::printf("Error creating virtual server: %s (%d)\n", error_text(error).c_str(), error);
        return 0;
    }
    return !key_pair.empty() || save_key_pair(server, port) ? server : 0;
}

bool configure_server(uint64_t server, const char* welcome_error) {
    uint64_t* channels = nullptr;
    if (failed(zvxserver_setVirtualServerVariableAsString(server, VIRTUALSERVER_WELCOMEMESSAGE, "Hello Zentravox 3"),
               welcome_error) ||
        failed(zvxserver_setVirtualServerVariableAsString(server, VIRTUALSERVER_PASSWORD, server_password()),
               "Error setting server password: %d\n") ||
        failed(zvxserver_flushVirtualServerVariable(server), "Error flushing server variables: %d\n") ||
        failed(zvxserver_getChannelList(server, &channels), "Couldn't get channel list: %d\n")) {
        return false;
    }
    return std::ranges::all_of(take_list(channels),
                               [&](uint64_t channel) { return raise_codec_quality(server, channel); });
}

uint64_t create_test_server() {
    return create_server("Zentravox 3 SDK Testserver", default_port, default_slots, choose_identity(default_port));
}

bool serve_until_return(uint64_t server) {
    std::printf("\n--- Press Return to shutdown server and exit ---\n");
    std::getchar();
    return !failed(zvxserver_stopVirtualServer(server), "Error stopping virtual server: %d\n");
}

bool run_test_server() {
    if (!print_version()) return false;
    const uint64_t server = create_test_server();
    return server != 0 && configure_server(server) && serve_until_return(server);
}

} // namespace sample
