// Three logged-in clients send the lines of the input as commands, in turns. Whatever those say, the server must live,
// and every client's view must stay equal to its tree.

#include <cstdlib>
#include <iostream>

#include "server/virtual_server/rig/server_rig.hpp"
#include "strings/utils.hpp"

using namespace com::zentravox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Making a key pair costs more than all the rest.
    static std::string key_pair;

    test::Server_Rig rig;
    rig.options.key_pair = key_pair;
    rig.plan_channel(1, 0, "channel_flag_default=1");
    rig.plan_channel(2, 0);
    rig.plan_channel(3, 2);
    if (rig.start("virtualserver_log_client=1 virtualserver_log_channel=1")) std::abort();
    key_pair = rig.server_property(VIRTUALSERVER_KEYPAIR);
    const std::array clients{&rig.join("Ann"), &rig.join("Bob"), &rig.join_from_web("Eve")};

    std::size_t turn = 0;
    for (const auto line : strings::Utils::split_ref(text_of(Byte_View(data, size)), '\n')) {
        if (line.starts_with("clientinit ")) {
            rig.join("Joe", std::string(line));
        } else {
            clients[turn++ % clients.size()]->post(std::string(line));
            rig.work();
        }
        rig.tick(std::chrono::milliseconds(400));
    }
    if (const std::string difference = rig.disagreement(); !difference.empty()) {
        std::cerr << difference << '\n';
        std::abort();
    }
    return 0;
}
