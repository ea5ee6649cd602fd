#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "system/rig/server.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {

/// Channels on a server, made through its host's interface.
void create_top_level_channels(Server& server, int count);
/// `tops` top-level channels with `children` each.
void create_grid(Server& server, int tops, int children);
/// A chain of channels, each in the one before.
void create_path(Server& server, int depth);

/// Counts the command packets that reach the client library more than once. Each copy that a server sends again is the
/// same datagram, byte for byte, so on a link that doubles nothing every one counted is a resend. Those of the key
/// agreement are left out.
class Resend_Count {
public:
    /// Counts what the library receives that was made with these callbacks.
    static ClientUIFunctions callbacks(ClientUIFunctions table = {});

    static void reset();
    static unsigned commands(); ///< Every copy.
    static unsigned resent();
};

/// Starts all the logins at once.
/// @return How long it took until the last of them had the whole channel list.
std::chrono::duration<double> join_together(std::deque<User>& users, const Destination& server);

} // namespace com::zentravox::test
