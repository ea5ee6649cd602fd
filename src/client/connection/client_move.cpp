/*
 * Reads what a move command says of all its clients, and turns the reason code into a host
 * callback, a plausibility check and the error with which the connection may end. The visibility
 * must be set before read, which uses it to decide whether an old channel can be expected. After
 * that the object is only queried, once for each moved client, with the client's ID and old
 * channel passed in.
 */
#include "client/connection/client_move.hpp"

#include <optional>

namespace com::zentravox::client {
namespace {

/// How the log names the old channel of a client that stays in view.
constexpr ChannelID untold_channel = 0xffff'ffff;

// Decides whether read fills the invoker. A reason that report posts with an invoker must be
// listed here too, or the host would be told of an empty one.
bool has_invoker(std::uint16_t reason) {
    return reason == REASON_MOVED || reason == REASON_KICK_CHANNEL || reason == REASON_KICK_SERVER ||
           reason == REASON_KICK_SERVER_BAN;
}

} // namespace

Error Client_Move::read(const ParameterParser& command) {
    // Kept by value, since the MultiParameterParser is a temporary that ends with this statement.
    // The channels are taken from the first set and hold for all the others.
    const ParameterParser first_set = *MultiParameterParser(command).begin();
    from = visibility == RETAIN_VISIBILITY ? untold_channel : first_set.getParamValueUInt64("cfid");
    to = first_set.getParamValueUInt64("ctid");
    reason = command.getParamValueID("reasonid");
    if (auto error = has_invoker(reason) ? parseInvokerBlock(command, invoker) : Error::ok) return error;
    // Relies on the numeric order of the reason codes. For a lower code the message stays empty,
    // and report passes it on like that.
    return reason >= REASON_LOST_CONNECTION ? command.get("reasonmsg", message) : Error::ok;
}

bool Client_Move::report(const Host_Events& events, ClientID client, ChannelID old_channel) const {
    // Returns true so that each case can post and report success in one statement.
    const auto post = [&](auto callback, const auto&... details) {
        events.post(callback, client, old_channel, to, visibility, details...);
        return true;
    };
    const auto post_with_invoker = [&](auto callback) {
        return post(callback, invoker.id, invoker.name, invoker.unique_identifier, message);
    };
    switch (reason) {
        case REASON_NONE:
        case REASON_CLIENT_DISCONNECTED: return post(&ClientUIFunctions::onClientMoveEvent, message);
        // A client that moved itself is its own invoker: with invoker 5 and client 5 the host gets
        // the plain move event, with invoker 8 the one that names who moved it.
        case REASON_MOVED:
            return invoker.id == client ? post(&ClientUIFunctions::onClientMoveEvent, message)
                                        : post_with_invoker(&ClientUIFunctions::onClientMoveMovedEvent);
        case REASON_SUBSCRIPTION: return post(&ClientUIFunctions::onClientMoveSubscriptionEvent);
        case REASON_LOST_CONNECTION: return post(&ClientUIFunctions::onClientMoveTimeoutEvent, message);
        case REASON_KICK_CHANNEL: return post_with_invoker(&ClientUIFunctions::onClientKickFromChannelEvent);
        case REASON_KICK_SERVER: return post_with_invoker(&ClientUIFunctions::onClientKickFromServerEvent);
        case REASON_KICK_SERVER_BAN: return true; // The host has no callback for it.
        // The host hears of two things here, first the client's move and then the server's stop.
        case REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN:
            post(&ClientUIFunctions::onClientMoveEvent, message);
            events.post(&ClientUIFunctions::onServerStopEvent, message);
            return true;
        default: return false;
    }
}

// A target of 0 stands for leaving the server. A server kick with target 12 is therefore
// inconsistent, which the caller only logs.
bool Client_Move::is_consistent(bool is_own_client) const {
    switch (reason) {
        case REASON_SUBSCRIPTION: return visibility == ENTER_VISIBILITY;
        case REASON_LOST_CONNECTION:
        case REASON_KICK_SERVER:
        case REASON_KICK_SERVER_BAN:
        case REASON_CLIENT_DISCONNECTED: return to == 0;
        case REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN: return to == 0 && is_own_client;
        default: return true;
    }
}

// A kick or an ordinary disconnect gives ok, for the connection then ends without an error.
Error Client_Move::ending() const {
    if (reason == REASON_LOST_CONNECTION) return Error::connection_lost;
    return reason == REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN ? Error::server_is_shutting_down : Error::ok;
}

} // namespace com::zentravox::client
