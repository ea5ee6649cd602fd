/*
 * Builds the factory that gives each filtered socket its own web-client server, all of them
 * sharing one set of protocol stacks.
 */
#include "server/webrtc/session/web_clients.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "server/virtual_server/virtual_server_base.hpp"
#include "server/webrtc/session/server.hpp"

namespace com::zentravox::server::webrtc {

net::Datagram_Filter_Factory make_server_factory() {
    // Held by pointer, since a `once_flag` cannot be copied, while copies of the factory must
    // share it.
    struct Shared {
        std::once_flag started;
        std::shared_ptr<Protocol_Stacks> stacks;
    };
    return [shared = std::make_shared<Shared>()](net::Filtered_Socket socket) {
        std::call_once(shared->started, [&] { shared->stacks = std::make_shared<Protocol_Stacks>(); });
        // Throws `std::bad_cast` for any other owner.
        auto& owner = dynamic_cast<VirtualServerBase&>(socket.owner);
        return std::make_shared<Server>(std::move(socket), owner, shared->stacks);
    };
}

} // namespace com::zentravox::server::webrtc
