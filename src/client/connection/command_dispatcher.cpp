/*
 * Takes a received command packet from admission to its handler, and ends the connection if that
 * fails. A packet is first matched to the current connection attempt, then its command name is
 * looked up in a constant table that leads to a member function of one of the handler objects.
 * Handlers run without the state lock, so the attempt is compared again under the lock before an
 * error may disconnect. Exceptions are turned into errors on the way.
 */
#include "client/connection/command_dispatcher.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

namespace com::zentravox::client {
namespace {

using Handlers = Command_Dispatcher::Handlers;

// The parameter serves only to deduce the class from the member pointer. The tuple must hold that
// class exactly once, or std::get does not compile. A const tuple of references still yields a
// mutable handler.
template <class Owner>
Owner& owner_of(Error (Owner::*)(const ParameterParser&), const Handlers& handlers) {
    return std::get<Owner&>(handlers);
}

// Makes a plain function for each member pointer, so handlers of different classes fit the same
// pointer type in the table.
template <auto member>
Error to(const Handlers& handlers, const ParameterParser& command) {
    return (owner_of(member, handlers).*member)(command);
}

/// After a key agreement, whatever becomes of it, the server's commands must come under the agreed keys.
enum class Kind { ordinary, key_agreement };

// A command without a kind is ordinary.
struct Route {
    std::string_view name;
    Error (*handle)(const Handlers&, const ParameterParser&);
    Kind kind = Kind::ordinary;
};

// Names are compared whole, and the first match wins. A new command needs a route here, and a new
// handler class needs a place in the Handlers tuple as well. The prefix dummy_ is reserved for
// packets marked internal, which run enforces.
constexpr std::array routes{
    Route{"initivexpand", to<&Login_Handshake::processInitIVExpand>, Kind::key_agreement},
    Route{"initivexpand2", to<&Login_Handshake::processInitIVExpand2>, Kind::key_agreement},
    Route{"initivxalpha", to<&Login_Handshake::processInitIVXAlpha>, Kind::key_agreement},
    Route{"initserver", to<&Login_Handshake::processInitServer>},

    Route{"channellist", to<&Channel_Notifications::processChannelList>},
    Route{"channellistfinished", to<&Channel_Notifications::processChannelListFinished>},
    Route{"notifychannelcreated", to<&Channel_Notifications::processChannelCreated>},
    Route{"notifychanneledited", to<&Channel_Notifications::processChannelEdited>},
    Route{"notifychanneldeleted", to<&Channel_Notifications::processChannelDeleted>},
    Route{"notifychannelmoved", to<&Channel_Notifications::processChannelMoved>},
    Route{"notifychanneldescriptionchanged", to<&Channel_Notifications::processChannelDescriptionChanged>},
    Route{"notifychannelpasswordchanged", to<&Channel_Notifications::processChannelPasswordChanged>},
    Route{"notifychannelsubscribed", to<&Channel_Notifications::processChannelSubscribed>},
    Route{"notifychannelunsubscribed", to<&Channel_Notifications::processChannelUnsubscribed>},

    Route{"notifyclientmoved", to<&Client_Moves::processClientMoved>},
    Route{"notifycliententerview", to<&Client_Moves::processClientEnterView>},
    Route{"notifyclientleftview", to<&Client_Moves::processClientLeftView>},
    Route{"notifyclientupdated", to<&Client_Notifications::processClientUpdated>},
    Route{"notifyclientids", to<&Client_Notifications::processClientIDs>},
    Route{"notifyclientpoke", to<&Client_Notifications::processClientPoke>},
    Route{"setwhisperlist", to<&Client_Notifications::processClientSetWhisperList>},
    Route{"notifymutedclientdisconnected", to<&Voice_Receiver::processMutedClientDisconnected>},

    Route{"error", to<&Server_Notifications::processError>},
    Route{"notifyserveredited", to<&Server_Notifications::processServerEdited>},
    Route{"notifyserverupdated", to<&Server_Notifications::processServerUpdated>},
    Route{"notifytextmessage", to<&Server_Notifications::processTextMessage>},
    Route{"notifychatlogintoken", to<&Server_Notifications::processNotifyChatLoginToken>},
    Route{"notifyauthenticationtoken", to<&Server_Notifications::processNotifyAuthenticationToken>},

    Route{"notifyconnectioninfo", to<&Connection_Figures::processConnectionInfo>},
    Route{"notifyconnectioninforequest", to<&Connection_Figures::processConnectionInfoRequest>},
    Route{"notifyserverconnectioninfo", to<&Connection_Figures::processServerConnectionInfo>},

    Route{"notifystartupload", to<&Transfer_Notifications::processStartFileUpload>},
    Route{"notifystartdownload", to<&Transfer_Notifications::processStartFileDownload>},
    Route{"notifystatusfiletransfer", to<&Transfer_Notifications::processStatusFileTransfer>},
    Route{"notifyfilelist", to<&Transfer_Notifications::processFileList>},
    Route{"notifyfilelistfinished", to<&Transfer_Notifications::processFileListFinished>},
    Route{"notifyfileinfo", to<&Transfer_Notifications::processFileInfo>},

    Route{"dummy_connectionlost", to<&Engine_Notices::processDummyConnectionLost>},
    Route{"dummy_connectfailed", to<&Engine_Notices::processDummyConnectFailed>},
    Route{"dummy_newip", to<&Engine_Notices::processDummyNewIP>},
    Route{"dummy_timerevent", to<&Engine_Notices::processDummyTimerEvent>},
};

/// An exception would end the host's process, for the threads of the transport catch none.
Error without_exceptions(const Log_Channel& log, auto work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        // Has its own handler ahead of the general one, since std::bad_alloc derives from
        // std::exception and would otherwise be reported as undefined_error.
        log.error("Out of memory while handling a command");
        return Error::out_of_memory;
    } catch (const std::exception& exception) {
        log.error("Failed to handle a command: ", exception.what());
        return Error::undefined_error;
    }
}

} // namespace

void Command_Dispatcher::dispatch(const IncomingCommandPacket& packet) {
    const auto attempt = admit(packet);
    if (!attempt) return;
    Error error = without_exceptions(m_state.log, [&] { return run(packet); });
    // A handler's own error takes precedence; the backlog is looked at only after success.
    if (!error) error = check_backlog();
    if (!error) return;
    auto lock = m_state.lock();
    // The handler ran unlocked, so the connection may have been replaced meanwhile. If the packet
    // was admitted under attempt 4 and m_attempt is now 5, the error belongs to the old connection
    // and is dropped. The lock is moved along, so no other thread can change the attempt between
    // the comparison and the call.
    if (m_state.m_attempt == *attempt) m_connector.statusDisconnectedConnectionGone(std::move(lock), error);
}

// Holds the lock throughout, so status, link and attempt belong together. The returned number is
// what dispatch later compares.
std::optional<std::uint64_t> Command_Dispatcher::admit(const IncomingCommandPacket& packet) const {
    const auto lock = m_state.lock();
    if (m_state.m_connectStatus == STATUS_DISCONNECTED) {
        m_state.log.warning("Got command data while disconnected, dropping");
        return std::nullopt;
    }
    // A connection that has been replaced can still be handing over what it had received; it must not reach the next.
    const auto link = m_state.m_pPacketHandler.connection();
    // Dropped without a log entry, unlike a packet that arrives while disconnected.
    if (!link || link->link_id() != packet.link()) return std::nullopt;
    const ZV_Endpoint_Both& server = m_state.m_serverEndpoint;
    if (m_state.m_connectStatus == STATUS_CONNECTING && packet.getPeerAddr() != server) {
        m_state.log.warning("Got command data from unexpected IP/Port, using new IP");
        m_state.log.info("Expected answer from: ", server.get_ip_address(), ' ', server.get_port(),
                         ", but received answer from: ", packet.getPeerAddr().get_ip_address_and_port());
    }
    return m_state.m_attempt;
}

Error Command_Dispatcher::run(const IncomingCommandPacket& packet) {
    const ParameterParser command(packet.getCommandData_string_view());
    // Counts as a handler's error would, so an empty command ends the connection.
    if (command.getParamCount() == 0) {
        m_state.log.error("Invalid command packet structure");
        return Error::invalid_parameter;
    }
    const auto route = std::ranges::find(routes, command.command_name(), &Route::name);
    // The comparison works both ways: a dummy_ command in a packet not marked internal is treated
    // as unknown, and so is an ordinary command in an internal one. Returning ok keeps the
    // connection, so a server may send commands that the table lacks.
    if (route == routes.end() || command.command_name().starts_with("dummy_") != packet.is_internal()) {
        m_state.log.warning("Received unknown packet");
        return Error::ok;
    }
    // Done before the handler runs, so it holds even if the handler fails. The number passed is
    // the one following this packet, since the key agreement itself did not come under the new
    // keys. The link is fetched anew and may be gone by now.
    if (route->kind == Kind::key_agreement) {
        if (const auto link = m_state.m_pPacketHandler.connection())
            link->set_command_encryption_ready(packet.number_after());
    }
    const Error error = route->handle(m_handlers, command);
    // Only logs; dispatch acts on the error.
    if (error) m_state.log.warning("Error while parsing packet: ", error.message());
    return error;
}

/// A host that has missed an event no longer knows the server. The timer's tick brings this check to voice's events.
Error Command_Dispatcher::check_backlog() const {
    if (!m_state.events.take_overflow()) return Error::ok;
    m_state.log.error("Too many callbacks are waiting for the application, disconnecting");
    // The same error as for a failed allocation, and dispatch ends the connection with it.
    return Error::out_of_memory;
}

} // namespace com::zentravox::client
