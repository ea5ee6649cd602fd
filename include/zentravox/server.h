/** @file
 *  The server library: it runs virtual servers inside the host's process.
 *
 *  @code
 *  ServerLibFunctions callbacks = {0};
 *  uint64_t server;
 *  zvxserver_initServerLib(&callbacks, LOG_SINK_CONSOLE, NULL);
 *  zvxserver_createVirtualServer(9987, "0.0.0.0, ::", "My server", NULL, 32, &server);
 *  // ... clients come and go ...
 *  zvxserver_destroyServerLib();
 *  @endcode
 *
 *  **Errors.** Every function returns ERROR_ok or another code of errors.h. On failure it leaves its result as it was,
 *  unless it says otherwise. These codes are not listed each time:
 *  - ERROR_server_library_not_initialized: the library does not run. Functions marked *standalone* work without it.
 *  - ERROR_invalid_parameter: a pointer is null that may not be, or a number names no property. Nothing has changed.
 *  - ERROR_invalid_server_id, ERROR_invalid_client_id, ERROR_invalid_channel_id: the ID names nothing.
 *  - ERROR_out_of_memory.
 *
 *  **Memory.** The library copies what it keeps of its arguments. Texts, lists and parameter holders that it hands out
 *  are the host's, to be released with zvxserver_freeMemory(), also after the library has stopped. Texts are UTF-8, and
 *  lists of IDs end with 0.
 *
 *  **Threads.** Any thread may call any function, also from a callback (see server_callbacks.h), except while another
 *  thread starts or stops the library.
 *
 *  **Staging.** The setters of a virtual server, a channel and a client only collect values, which the matching flush
 *  applies as one change; until then the getters give the old ones. Each virtual server collects for itself, for one
 *  channel and for one client at a time, whichever thread calls. A flush empties its stage even when it fails.
 */
#ifndef ZENTRAVOX_SERVER_H
#define ZENTRAVOX_SERVER_H

#include <stdint.h>

#include <zentravox/errors.h>
#include <zentravox/properties.h>
#include <zentravox/server_callbacks.h>
#include <zentravox/types.h>

/** Marks what the library exports. */
#if defined(__GNUC__) && !defined(_WIN32)
#define ZVXSERVER_API __attribute__((visibility("default")))
#else
#define ZVXSERVER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The families of client commands that zvxserver_disableClientCommand() switches off. */
enum ClientCommandGroup {
    COMMAND_GROUP_CONNECTION_INFO = 0, /**< Reporting and asking for the statistics of a client's connection. */
    COMMAND_GROUP_CLIENT_MOVE = 1,
    COMMAND_GROUP_CLIENT_MUTE = 2, /**< Muting and unmuting others. */
    COMMAND_GROUP_CLIENT_KICK = 3,
    COMMAND_GROUP_CHANNEL_CREATE = 4,
    COMMAND_GROUP_CHANNEL_EDIT = 5,
    COMMAND_GROUP_CHANNEL_MOVE = 6,
    COMMAND_GROUP_CHANNEL_DELETE = 7,
    COMMAND_GROUP_CHANNEL_DESCRIPTION = 8,
    COMMAND_GROUP_CHANNEL_SUBSCRIBE = 9, /**< Subscribing and unsubscribing. */
    COMMAND_GROUP_SERVER_CONNECTION_INFO = 10,
    COMMAND_GROUP_TEXT_MESSAGE = 11,
    COMMAND_GROUP_FILE_TRANSFER = 12
};

/** The flags of zvxserver_createVirtualServer2() and zvxserver_createChannel(). Other bits are ignored. */
enum CreationFlag {
    CREATION_FLAG_NONE = 0x0,
    /** The holders' passwords are not plain text, but as they were read from a server with the same key pair. */
    CREATION_FLAG_STORED_PASSWORDS = 0x1
};

/** What a security hash covers besides its salt and its first text: a bit set. */
enum SecuritySaltOption { SECURITY_SALT_SECOND_TEXT = 0x1, SECURITY_SALT_THIRD_TEXT = 0x2 };

/** A holder that describes a virtual server with its channels. */
typedef struct ZVXVirtualServerCreationParams ZVXVirtualServerCreationParams;

/** A holder that describes a channel. */
typedef struct ZVXChannelCreationParams ZVXChannelCreationParams;

/** The properties in a holder. */
typedef struct ZVXPropertySet ZVXPropertySet;

/** @name The library
 *  @{ */

/** Starts the library, and sets the log verbosity to LogLevel_DEVEL. After a failure it may be called again.
 *  @param functions  The host's callbacks, which the library copies.
 *  @param logTypes   LogSinkBit bits.
 *  @param logFolder  For LOG_SINK_FILE, which writes one file for the library and one for each virtual server. Null is
 *                    "logs". It is created if need be, but its parents are not.
 *  @retval ERROR_undefined_error  The library runs already, or this is called from a callback; or it could not
 *                                 start, and the log says why.
 *  @return A file error if the folder cannot be created. */
ZVXSERVER_API unsigned int zvxserver_initServerLib(const ServerLibFunctions* functions, int logTypes,
                                                   const char* logFolder);

/** Stops all virtual servers and then the library, if it runs. No callback follows, and it can be started again.
 *  @retval ERROR_undefined_error  Called from a callback; the library runs on. */
ZVXSERVER_API unsigned int zvxserver_destroyServerLib(void);

/** Gives the version, as "1.0.0 [Build: 1767225600]". *Standalone.*
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getServerLibVersion(char** result);

/** Gives the build number of the version. *Standalone.* */
ZVXSERVER_API unsigned int zvxserver_getServerLibVersionNumber(uint64_t* result);

/** Drops the log records above a LogLevel. *Standalone*, but starting the library resets it. */
ZVXSERVER_API unsigned int zvxserver_setLogVerbosity(int level);

/** Gives the text of an error code, or "unknown error code". *Standalone.*
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getGlobalErrorMessage(unsigned int errorCode, char** result);

/** Releases a text, a list or a parameter holder that the library has handed out. Null is ignored. *Standalone.* */
ZVXSERVER_API unsigned int zvxserver_freeMemory(void* pointer);

/** Has all virtual servers answer a family of commands with ERROR_command_not_found, until the library stops.
 *  @param commandGroup  A ClientCommandGroup.
 *  @retval ERROR_ok_0x0003  It was switched off already. */
ZVXSERVER_API unsigned int zvxserver_disableClientCommand(int commandGroup);

/** Starts file transfer, on one TCP port for all virtual servers. Call it before creating them.
 *  @param fileBase      The folder that holds their files; null is "files". It is created if need be.
 *  @param addresses     The addresses to listen on, ended by null. Null or none stands for all.
 *  @param port          0 lets the system pick one. Clients are told it with each transfer.
 *  @param receiveLimit  Bytes a second for all uploads together, from the first byte on; UINT64_MAX for no limit.
 *  @param sendLimit     The same for all downloads.
 *  @retval ERROR_ok_0x0003                  It has been started already.
 *  @retval ERROR_invalid_parameter          One of the addresses is none, or the port is out of range.
 *  @retval ERROR_no_network_port_available  The port cannot be had. After this or any failure it may be called again.
 *  @retval ERROR_file_input_output_error    The folder cannot be created. */
ZVXSERVER_API unsigned int zvxserver_enableFileManager(const char* fileBase, const char** addresses, int port,
                                                       uint64_t receiveLimit, uint64_t sendLimit);

/** @}
 *  @name Virtual servers
 *  @{ */

/** Starts a virtual server with one default channel.
 *  @param port        UDP, up to 65535. With 0 the system chooses one for each address; the log line "listening
 *                     on" then names the ports of all servers, and VIRTUALSERVER_PORT stays 0.
 *  @param addresses   The addresses to listen on, with commas, as "0.0.0.0, ::". An empty text stands for all.
 *  @param keyPair     The server's identity, from zvxserver_getVirtualServerKeyPair(). Null or empty makes a new one.
 *  @param maxClients  0 stands for 32.
 *  @param[out] result  The server's ID, counted from 1. A failure leaves 0.
 *  @retval ERROR_invalid_parameter       Also for a `keyPair` that is none.
 *  @retval ERROR_invalid_parameter_size  The name has more than 64 characters.
 *  @retval ERROR_port_already_in_use, ERROR_unable_to_bind_network_port */
ZVXSERVER_API unsigned int zvxserver_createVirtualServer(unsigned int port, const char* addresses, const char* name,
                                                         const char* keyPair, unsigned int maxClients,
                                                         uint64_t* result);

/** Sends a server's clients away, gives them up to two seconds to confirm, and frees its port. Its ID is invalid at
 *  once, also in the callbacks that report the clients' leaving. Called from a callback, this returns without waiting.
 *  @retval ERROR_server_is_not_running  No running server has this ID. */
ZVXSERVER_API unsigned int zvxserver_stopVirtualServer(uint64_t serverID);

/** Lists the running virtual servers.
 *  @param[out] result  Their IDs, ascending. Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerList(uint64_t** result);

/** Gives a server's identity, with which a later one can take its place. It holds the private key: keep it secret.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerKeyPair(uint64_t serverID, char** result);

/** Reads a VirtualServerProperty.
 *  @retval ERROR_convert_error  It is a text that is no number; the result is 0. */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerVariableAsInt(uint64_t serverID, int property, int* result);

/** @copydoc zvxserver_getVirtualServerVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerVariableAsUInt64(uint64_t serverID, int property,
                                                                      uint64_t* result);

/** Reads a VirtualServerProperty.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerVariableAsString(uint64_t serverID, int property, char** result);

/** Stages a VirtualServerProperty for zvxserver_flushVirtualServerVariable(). */
ZVXSERVER_API unsigned int zvxserver_setVirtualServerVariableAsInt(uint64_t serverID, int property, int value);

/** @copydoc zvxserver_setVirtualServerVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_setVirtualServerVariableAsUInt64(uint64_t serverID, int property, uint64_t value);

/** Stages a VirtualServerProperty for zvxserver_flushVirtualServerVariable(). A password is given as plain text.
 *  @retval ERROR_convert_error  The property is a number and the text is none. */
ZVXSERVER_API unsigned int zvxserver_setVirtualServerVariableAsString(uint64_t serverID, int property,
                                                                      const char* value);

/** Applies a server's staged properties, and tells its clients.
 *  @retval ERROR_invalid_parameter_count  Nothing is staged.
 *  @retval ERROR_invalid_parameter        A property cannot be written, or not with that value.
 *  @retval ERROR_invalid_parameter_size   A text is too long. */
ZVXSERVER_API unsigned int zvxserver_flushVirtualServerVariable(uint64_t serverID);

/** Reads a figure of a server's whole traffic, as of up to a second ago.
 *  @param property  A ConnectionProperty: one of the `_TOTAL` ones for packets, bytes and bandwidth. */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerConnectionVariableAsUInt64(uint64_t serverID, int property,
                                                                                uint64_t* result);

/** @copydoc zvxserver_getVirtualServerConnectionVariableAsUInt64 */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerConnectionVariableAsDouble(uint64_t serverID, int property,
                                                                                double* result);

/** @}
 *  @name Clients
 *  @{ */

/** Lists the clients of a virtual server.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getClientList(uint64_t serverID, uint16_t** result);

/** Lists the clients that have one of some identities.
 *  @param identities   Values of CLIENT_UNIQUE_IDENTIFIER, ended by null.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getClientIDSfromUIDS(uint64_t serverID, const char** identities,
                                                          uint16_t** result);

/** Gives the channel that a client is in. */
ZVXSERVER_API unsigned int zvxserver_getChannelOfClient(uint64_t serverID, uint16_t clientID, uint64_t* result);

/** Reads a ClientProperty.
 *  @retval ERROR_convert_error  It is a text that is no number; the result is 0. */
ZVXSERVER_API unsigned int zvxserver_getClientVariableAsInt(uint64_t serverID, uint16_t clientID, int property,
                                                            int* result);

/** @copydoc zvxserver_getClientVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_getClientVariableAsUInt64(uint64_t serverID, uint16_t clientID, int property,
                                                               uint64_t* result);

/** Reads a ClientProperty.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getClientVariableAsString(uint64_t serverID, uint16_t clientID, int property,
                                                               char** result);

/** Stages a ClientProperty for zvxserver_flushClientVariable().
 *  @retval ERROR_invalid_client_id  Another client's properties are staged. */
ZVXSERVER_API unsigned int zvxserver_setClientVariableAsInt(uint64_t serverID, uint16_t clientID, int property,
                                                            int value);

/** @copydoc zvxserver_setClientVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_setClientVariableAsUInt64(uint64_t serverID, uint16_t clientID, int property,
                                                               uint64_t value);

/** @copydoc zvxserver_setClientVariableAsInt
 *  @retval ERROR_convert_error  The property is a number and the text is none. */
ZVXSERVER_API unsigned int zvxserver_setClientVariableAsString(uint64_t serverID, uint16_t clientID, int property,
                                                               const char* value);

/** Applies a client's staged properties as if it had sent them, which asks onPermClientUpdate.
 *  @retval ERROR_invalid_client_id  Nothing is staged for this client, or it has left.
 *  @retval ERROR_nickname_is_already_in_use */
ZVXSERVER_API unsigned int zvxserver_flushClientVariable(uint64_t serverID, uint16_t clientID);

/** Tells a client to whom it is to whisper. With both lists null or empty it talks to its channel again.
 *  @retval ERROR_invalid_parameter_size  A list has more than 255 IDs. */
ZVXSERVER_API unsigned int zvxserver_setClientWhisperList(uint64_t serverID, uint16_t clientID,
                                                          const uint64_t* channelIDs, const uint16_t* clientIDs);

/** Moves a list of clients into a channel, whatever its password.
 *  @retval ERROR_already_member_of_channel */
ZVXSERVER_API unsigned int zvxserver_clientMove(uint64_t serverID, uint64_t newChannelID, const uint16_t* clientIDs);

/** Kicks a list of clients from the server.
 *  @param reason       What they are told; may be null.
 *  @param stopAtError  0 skips the clients that cannot be kicked. Otherwise the first of them ends the call with its
 *                      error. */
ZVXSERVER_API unsigned int zvxserver_clientsKickFromServer(uint64_t serverID, const uint16_t* clientIDs,
                                                           const char* reason, int stopAtError);

/** @}
 *  @name Channels
 *  @{ */

/** Lists the channels of a virtual server, in no particular order.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getChannelList(uint64_t serverID, uint64_t** result);

/** Lists the clients in a channel.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getChannelClientList(uint64_t serverID, uint64_t channelID, uint16_t** result);

/** Gives a channel's parent, or 0 on the top level. */
ZVXSERVER_API unsigned int zvxserver_getParentChannelOfChannel(uint64_t serverID, uint64_t channelID, uint64_t* result);

/** Reads a ChannelProperty.
 *  @retval ERROR_convert_error  It is a text that is no number; the result is 0. */
ZVXSERVER_API unsigned int zvxserver_getChannelVariableAsInt(uint64_t serverID, uint64_t channelID, int property,
                                                             int* result);

/** @copydoc zvxserver_getChannelVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_getChannelVariableAsUInt64(uint64_t serverID, uint64_t channelID, int property,
                                                                uint64_t* result);

/** Reads a ChannelProperty.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getChannelVariableAsString(uint64_t serverID, uint64_t channelID, int property,
                                                                char** result);

/** Stages a ChannelProperty for zvxserver_flushChannelVariable() or, under the channel ID 0, for
 *  zvxserver_flushChannelCreation().
 *  @retval ERROR_invalid_channel_id  Another channel's properties are staged. */
ZVXSERVER_API unsigned int zvxserver_setChannelVariableAsInt(uint64_t serverID, uint64_t channelID, int property,
                                                             int value);

/** @copydoc zvxserver_setChannelVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_setChannelVariableAsUInt64(uint64_t serverID, uint64_t channelID, int property,
                                                                uint64_t value);

/** @copydoc zvxserver_setChannelVariableAsInt
 *  @retval ERROR_convert_error  The property is a number and the text is none. */
ZVXSERVER_API unsigned int zvxserver_setChannelVariableAsString(uint64_t serverID, uint64_t channelID, int property,
                                                                const char* value);

/** Applies a channel's staged properties, and tells the clients.
 *  @retval ERROR_invalid_channel_id              Nothing is staged for this channel, or it is gone.
 *  @retval ERROR_channel_name_is_already_in_use  Also for its own name: stage a name only to change it. */
ZVXSERVER_API unsigned int zvxserver_flushChannelVariable(uint64_t serverID, uint64_t channelID);

/** Creates a channel from the properties staged under the channel ID 0.
 *  @param parentChannelID  0 for the top level.
 *  @param[out] result      The channel's ID. A failed creation leaves 0.
 *  @retval ERROR_invalid_channel_id  Nothing is staged for a new channel, or the parent does not exist.
 *  @retval ERROR_channel_name_is_already_in_use */
ZVXSERVER_API unsigned int zvxserver_flushChannelCreation(uint64_t serverID, uint64_t parentChannelID,
                                                          uint64_t* result);

/** Deletes a channel and all below it, which must not include the default channel.
 *  @param force  Unless 0, clients in them are moved to the default channel.
 *  @retval ERROR_channel_not_empty      There are clients, and `force` is 0.
 *  @retval ERROR_invalid_channel_flags  It is the default channel. */
ZVXSERVER_API unsigned int zvxserver_channelDelete(uint64_t serverID, uint64_t channelID, int force);

/** Gives a channel another parent.
 *  @param newParentChannelID  0 for the top level.
 *  @param order               The channel after which it is to stand there; 0 for the first place.
 *  @retval ERROR_already_member_of_channel  That is its parent already. To reorder it there, edit CHANNEL_ORDER. */
ZVXSERVER_API unsigned int zvxserver_channelMove(uint64_t serverID, uint64_t channelID, uint64_t newParentChannelID,
                                                 uint64_t order);

/** @}
 *  @name Creation parameters
 *  A holder describes a virtual server with all its channels, or one channel, before it exists. It can be used for any
 *  number of creations, by one thread at a time. All but the two creating functions are *standalone*.
 *  @{ */

/** Makes a holder for a server on port 9987 of all addresses, with a new identity, 32 clients and no channels.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_makeVirtualServerCreationParams(ZVXVirtualServerCreationParams** result);

/** Fills a server's holder, and replaces its channel holders by new ones. See zvxserver_createVirtualServer().
 *  @param addresses   Null stands for all.
 *  @param maxClients  Unless 0, it replaces the holder's VIRTUALSERVER_MAXCLIENTS.
 *  @param serverID    0 to have one assigned.
 *  @retval ERROR_max_channels_protocol_limit_reached  No server can have that many channels. */
ZVXSERVER_API unsigned int zvxserver_setVirtualServerCreationParams(ZVXVirtualServerCreationParams* params, int port,
                                                                    const char* addresses, const char* keyPair,
                                                                    int maxClients, unsigned int channelCount,
                                                                    uint64_t serverID);

/** Gives the properties in a server's holder. The host can reach VIRTUALSERVER_UNIQUE_IDENTIFIER up to
 *  VIRTUALSERVER_ENCRYPTION_CIPHERS, VIRTUALSERVER_FILEBASE, the two bandwidth limits and
 *  VIRTUALSERVER_LOG_FILETRANSFER. What the server sets itself, such as its identifier, version and file base, is
 *  replaced at the creation.
 *  @param[out] result  Belongs to the holder. */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerCreationParamsVariables(ZVXVirtualServerCreationParams* params,
                                                                             ZVXPropertySet** result);

/** Gives a channel holder of a server's holder. Describe parents before their children.
 *  @param[out] result  Belongs to the server's holder, and lasts until that is filled again or released.
 *  @retval ERROR_invalid_channel_id  The index is not below the channel count. */
ZVXSERVER_API unsigned int zvxserver_getVirtualServerCreationParamsChannelCreationParams(
    ZVXVirtualServerCreationParams* params, unsigned int index, ZVXChannelCreationParams** result);

/** Makes a holder for a top-level channel.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_makeChannelCreationParams(ZVXChannelCreationParams** result);

/** Places a holder's channel.
 *  @param parentChannelID  0 for the top level.
 *  @param channelID        0 to have one assigned. */
ZVXSERVER_API unsigned int zvxserver_setChannelCreationParams(ZVXChannelCreationParams* params,
                                                              uint64_t parentChannelID, uint64_t channelID);

/** Gives the properties in a channel's holder. The host can reach CHANNEL_NAME up to CHANNEL_UNIQUE_IDENTIFIER.
 *  @param[out] result  Belongs to the holder. */
ZVXSERVER_API unsigned int zvxserver_getChannelCreationParamsVariables(ZVXChannelCreationParams* params,
                                                                       ZVXPropertySet** result);

/** Reads a property in a holder.
 *  @retval ERROR_convert_error  It is a text that is no number; the result is 0. */
ZVXSERVER_API unsigned int zvxserver_getVariableAsInt(ZVXPropertySet* properties, unsigned int property, int* result);

/** @copydoc zvxserver_getVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_getVariableAsUInt64(ZVXPropertySet* properties, unsigned int property,
                                                         uint64_t* result);

/** Reads a property in a holder.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_getVariableAsString(ZVXPropertySet* properties, unsigned int property,
                                                         char** result);

/** Writes a property in a holder. */
ZVXSERVER_API unsigned int zvxserver_setVariableAsInt(ZVXPropertySet* properties, unsigned int property, int value);

/** @copydoc zvxserver_setVariableAsInt */
ZVXSERVER_API unsigned int zvxserver_setVariableAsUInt64(ZVXPropertySet* properties, unsigned int property,
                                                         uint64_t value);

/** @copydoc zvxserver_setVariableAsInt
 *  @retval ERROR_convert_error  The property is a number and the text is none. */
ZVXSERVER_API unsigned int zvxserver_setVariableAsString(ZVXPropertySet* properties, unsigned int property,
                                                         const char* value);

/** Starts a virtual server from a holder. It gets a default channel if the holder names none. A channel that cannot
 *  be added, as for a name or an ID that is taken, is logged and left out. Make the channels permanent: the start
 *  deletes the semi-permanent ones and the temporary ones without a delay, with all below them. It also turns Speex and
 *  CELT channels into Opus ones.
 *  @param flags        CreationFlag bits.
 *  @param[out] result  The server's ID. A failed creation leaves the holder's.
 *  @retval ERROR_invalid_channel_id              A channel's parent is not among those before it.
 *  @retval ERROR_can_not_delete_default_channel  Two channels are marked as the default.
 *  @retval ERROR_invalid_server_id               A server has the holder's ID, or is still stopping under it.
 *  @retval ERROR_port_already_in_use, ERROR_unable_to_bind_network_port */
ZVXSERVER_API unsigned int zvxserver_createVirtualServer2(const ZVXVirtualServerCreationParams* params,
                                                          unsigned int flags, uint64_t* result);

/** Creates a channel from a holder.
 *  @param flags        CreationFlag bits.
 *  @param[out] result  The channel's ID. A failed creation leaves 0.
 *  @retval ERROR_channel_name_is_already_in_use */
ZVXSERVER_API unsigned int zvxserver_createChannel(uint64_t serverID, const ZVXChannelCreationParams* params,
                                                   unsigned int flags, uint64_t* result);

/** @}
 *  @name Security hashes
 *  For CHANNEL_SECURITY_SALT and CLIENT_SECURITY_HASH. The library computes them and checks none: a host that wants
 *  them to guard a channel compares them in its permission callbacks. Both functions are *standalone*.
 *  @{ */

/** Makes a salt: the Base64 of the option in decimal, ":" and the data.
 *  @param option       SecuritySaltOption bits.
 *  @param data         `size` random bytes, at least one.
 *  @param[out] result  Release with zvxserver_freeMemory(). */
ZVXSERVER_API unsigned int zvxserver_createSecuritySalt(int option, const void* data, int size, char** result);

/** Makes a hash: the Base64 of the SHA-1 of the salt's data and the three texts, joined by ":". A text that is null, or
 *  that the salt's option leaves out, counts as empty.
 *  @param[out] result  Release with zvxserver_freeMemory().
 *  @retval ERROR_invalid_parameter  `salt` is no salt. */
ZVXSERVER_API unsigned int zvxserver_calculateSecurityHash(const char* salt, const char* first, const char* second,
                                                           const char* third, char** result);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* ZENTRAVOX_SERVER_H */
