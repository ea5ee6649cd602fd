#pragma once

namespace com::zentravox {

/// The side of a connection that shared code acts for. It is a value, so that both sides can meet in one process.
enum class Role { client, server };

constexpr Role peer_of(Role role) {
    return role == Role::client ? Role::server : Role::client;
}

} // namespace com::zentravox
