/** @file
 *  The functions through which the client library reports to its host.
 *
 *  The host zeroes a ClientUIFunctions, sets the members that it wants and passes it to
 *  zvxclient_initClientLib(), which copies it. A member that is null is never called.
 *
 *  Most callbacks are **posted**: they run one at a time and in order on the library's callback thread, which holds
 *  no lock. They may call any function but zvxclient_destroyClientLib(). By then the library may have moved on:
 *  what they name can be gone, the handler included. One that blocks delays all later ones. When 64 MiB of one
 *  handler's callbacks are waiting, further ones are lost and its connection ends with ERROR_out_of_memory.
 *
 *  Those marked **direct** run in the middle of the library's work, on the thread that is named. They must return
 *  promptly, and must not open or close a device, nor destroy a handler or the library.
 *
 *  Those on the playback device's thread or the capture thread also hold the locks of the sound path. They may read
 *  and set properties, send requests and read the pre-processor's values. **Any other call that concerns sound can
 *  deadlock there:** one about devices, playback, wave files, positions or a custom device's samples, or a change to
 *  the pre-processor. Leave those, and starting or stopping a connection, to another thread.
 *
 *  Texts are UTF-8. Every pointer belongs to the library and is valid until the callback returns. An *invoker* is the
 *  client that caused an event; for the server itself its ID is 0 and its unique identifier empty.
 */
#ifndef ZENTRAVOX_CLIENT_CALLBACKS_H
#define ZENTRAVOX_CLIENT_CALLBACKS_H

#include <stdint.h>

#include <zentravox/types.h>

/** The host's callbacks. */
typedef struct ClientUIFunctions {
    /** A connection went a step further, or ended. Every connection ends with exactly one STATUS_DISCONNECTED, unless
     *  its handler is destroyed first.
     *  @param newStatus  A ConnectStatus.
     *  @param error      Why it ended. ERROR_ok after a stop or a kick, and after a refused login, whose reason has
     *                    come through onServerErrorEvent. ERROR_canceled after a stop whose goodbye, or something
     *                    asked for before it, the server did not acknowledge (see zvxclient_stopConnection()). */
    void (*onConnectStatusChangeEvent)(uint64_t handlerID, int newStatus, unsigned int error);

    /** Follows STATUS_CONNECTED. */
    void (*onServerProtocolVersionEvent)(uint64_t handlerID, int protocolVersion);

    /** A channel that was there at login. The parent of a top-level channel is 0. */
    void (*onNewChannelEvent)(uint64_t handlerID, uint64_t channelID, uint64_t parentChannelID);

    /** A channel was created. */
    void (*onNewChannelCreatedEvent)(uint64_t handlerID, uint64_t channelID, uint64_t parentChannelID,
                                     uint16_t invokerID, const char* invokerName, const char* invokerUniqueIdentifier);

    /** A channel was deleted; its properties can no longer be read. */
    void (*onDelChannelEvent)(uint64_t handlerID, uint64_t channelID, uint16_t invokerID, const char* invokerName,
                              const char* invokerUniqueIdentifier);

    /** A channel got another parent. */
    void (*onChannelMoveEvent)(uint64_t handlerID, uint64_t channelID, uint64_t newParentChannelID, uint16_t invokerID,
                               const char* invokerName, const char* invokerUniqueIdentifier);

    /** Properties of a channel changed without an edit, as when a requested description arrives. */
    void (*onUpdateChannelEvent)(uint64_t handlerID, uint64_t channelID);

    /** A channel was edited. */
    void (*onUpdateChannelEditedEvent)(uint64_t handlerID, uint64_t channelID, uint16_t invokerID,
                                       const char* invokerName, const char* invokerUniqueIdentifier);

    /** Properties of a client changed. After a local mute or unmute both texts are null. */
    void (*onUpdateClientEvent)(uint64_t handlerID, uint16_t clientID, uint16_t invokerID, const char* invokerName,
                                const char* invokerUniqueIdentifier);

    /** A client logged in, changed channel by itself, or left the server.
     *  @param oldChannelID  0 for one that logged in.
     *  @param newChannelID  0 for one that left the server.
     *  @param visibility    A Visibility.
     *  @param message       The parting words of one that left, and otherwise empty. */
    void (*onClientMoveEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID, uint64_t newChannelID,
                              int visibility, const char* message);

    /** A client came into view because its channel was subscribed. */
    void (*onClientMoveSubscriptionEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID,
                                          uint64_t newChannelID, int visibility);

    /** The server lost its connection to a client. */
    void (*onClientMoveTimeoutEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID,
                                     uint64_t newChannelID, int visibility, const char* message);

    /** A client was moved by another, or by the server. */
    void (*onClientMoveMovedEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID, uint64_t newChannelID,
                                   int visibility, uint16_t moverID, const char* moverName,
                                   const char* moverUniqueIdentifier, const char* message);

    /** A client was kicked from its channel. */
    void (*onClientKickFromChannelEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID,
                                         uint64_t newChannelID, int visibility, uint16_t kickerID,
                                         const char* kickerName, const char* kickerUniqueIdentifier,
                                         const char* message);

    /** A client was kicked from the server. */
    void (*onClientKickFromServerEvent)(uint64_t handlerID, uint16_t clientID, uint64_t oldChannelID,
                                        uint64_t newChannelID, int visibility, uint16_t kickerID,
                                        const char* kickerName, const char* kickerUniqueIdentifier,
                                        const char* message);

    /** One of the clients that use an identity, in answer to a request for them. */
    void (*onClientIDsEvent)(uint64_t handlerID, const char* uniqueClientIdentifier, uint16_t clientID,
                             const char* clientName);

    /** Follows the last onClientIDsEvent of an answer. */
    void (*onClientIDsFinishedEvent)(uint64_t handlerID);

    /** The server's properties were edited. */
    void (*onServerEditedEvent)(uint64_t handlerID, uint16_t editorID, const char* editorName,
                                const char* editorUniqueIdentifier);

    /** All of the server's properties have arrived: after login, after an edit, and on request. */
    void (*onServerUpdatedEvent)(uint64_t handlerID);

    /** The server's answer to a request, or its refusal of the login.
     *  @param error         ERROR_ok if the request was carried out.
     *  @param returnCode    What the host passed with the request, or null.
     *  @param extraMessage  Null unless the server has more to say. */
    void (*onServerErrorEvent)(uint64_t handlerID, const char* errorMessage, unsigned int error, const char* returnCode,
                               const char* extraMessage);

    /** The server shuts down. STATUS_DISCONNECTED follows. */
    void (*onServerStopEvent)(uint64_t handlerID, const char* shutdownMessage);

    /** A text message arrived.
     *  @param targetMode  A TextTarget.
     *  @param toID        The receiver of a message to a client, and otherwise 0. */
    void (*onTextMessageEvent)(uint64_t handlerID, uint16_t targetMode, uint16_t toID, uint16_t fromID,
                               const char* fromName, const char* fromUniqueIdentifier, const char* message);

    /** A client, which may be the own one, began or ceased to talk. Voice and whisper are reported apart.
     *  @param status  A TalkStatus. */
    void (*onTalkStatusChangeEvent)(uint64_t handlerID, int status, int isWhisper, uint16_t clientID);

    /** A whisper was not played, because its sender is not on the allow list. At most once a second for each. */
    void (*onIgnoredWhisperEvent)(uint64_t handlerID, uint16_t clientID);

    /** The requested figures of a client's connection can be read. */
    void (*onConnectionInfoEvent)(uint64_t handlerID, uint16_t clientID);

    /** The requested figures of the server's traffic can be read. */
    void (*onServerConnectionInfoEvent)(uint64_t handlerID);

    /** A channel was subscribed. Its clients come through onClientMoveSubscriptionEvent. */
    void (*onChannelSubscribeEvent)(uint64_t handlerID, uint64_t channelID);

    /** Follows the last onChannelSubscribeEvent of an answer. */
    void (*onChannelSubscribeFinishedEvent)(uint64_t handlerID);

    /** A channel was unsubscribed. Its clients have left the view, without callbacks of their own. */
    void (*onChannelUnsubscribeEvent)(uint64_t handlerID, uint64_t channelID);

    /** Follows the last onChannelUnsubscribeEvent of an answer. */
    void (*onChannelUnsubscribeFinishedEvent)(uint64_t handlerID);

    /** A channel has a new description, which comes only on request. */
    void (*onChannelDescriptionUpdateEvent)(uint64_t handlerID, uint64_t channelID);

    /** A channel has a new password. */
    void (*onChannelPasswordChangedEvent)(uint64_t handlerID, uint64_t channelID);

    /** A graceful playback shutdown has played its last sound and closed the device. */
    void (*onPlaybackShutdownCompleteEvent)(uint64_t handlerID);

    /** A mode has gained or lost a device, or has another default. **Direct**, on a thread of the sound backend or
     *  on one that has just called it. It may list the devices.
     *  @param playOrCapture  0 for playback devices, 1 for capture devices. */
    void (*onSoundDeviceListChangedEvent)(const char* modeID, int playOrCapture);

    /** A talker's decoded voice, before volume and placement. **Direct**, on the playback device's thread.
     *  @param samples      Interleaved, at 48 kHz. They may be changed.
     *  @param sampleCount  For each channel. */
    void (*onEditPlaybackVoiceDataEvent)(uint64_t handlerID, uint16_t clientID, short* samples, int sampleCount,
                                         int channels);

    /** A talker's sound on the device's speakers. **Direct**, on the playback device's thread.
     *  @param channelSpeakers  The speaker of each channel, as a bit of <zentravox/speakers.h>.
     *  @param channelFillMask  Bit n is set if channel n holds sound; the others hold anything. Set the bit of a
     *                          channel that you fill. */
    void (*onEditPostProcessVoiceDataEvent)(uint64_t handlerID, uint16_t clientID, short* samples, int sampleCount,
                                            int channels, const unsigned int* channelSpeakers,
                                            unsigned int* channelFillMask);

    /** The same for the mix of all that a handler plays. **Direct**, on the playback device's thread. */
    void (*onEditMixedPlaybackVoiceDataEvent)(uint64_t handlerID, short* samples, int sampleCount, int channels,
                                              const unsigned int* channelSpeakers, unsigned int* channelFillMask);

    /** 10 ms of captured sound at 48 kHz, before pre-processing. **Direct**, on the capture thread.
     *  @param edited  Set bit 0 (value 1) to keep the sound from being sent. */
    void (*onEditRawCapturedVoiceDataEvent)(uint64_t handlerID, short* samples, int sampleCount, int channels,
                                            int* edited);

    /** The same after pre-processing. **Direct**, on the capture thread.
     *  @param edited  Bit 1 (value 2) is set if the sound is going to be sent. The host may clear or set it. */
    void (*onEditCapturedVoiceDataEvent)(uint64_t handlerID, short* samples, int sampleCount, int channels,
                                         int* edited);

    /** May replace the gain that a talker has at its distance. **Direct**, on the playback device's thread. */
    void (*onCustom3dRolloffCalculationClientEvent)(uint64_t handlerID, uint16_t clientID, float distance,
                                                    float* volume);

    /** The same for a wave file. **Direct**, on the playback device's thread. */
    void (*onCustom3dRolloffCalculationWaveEvent)(uint64_t handlerID, uint64_t waveHandle, float distance,
                                                  float* volume);

    /** A log record, if LOG_SINK_CALLBACK was chosen. **Direct**, on any thread and under any of the library's locks,
     *  so it must not call the library.
     *  @param level  A LogLevel.
     *  @param line   The record as a log file would hold it. */
    void (*onUserLoggingMessageEvent)(const char* message, int level, const char* channel, uint64_t logID,
                                      const char* time, const char* line);

    /** A datagram that is about to leave. **Direct**, on the sending thread and under the library's locks, so it must
     *  not call the library. It may change the bytes, lower the size, or point to a buffer that stays the host's. */
    void (*onOutgoingPacketEvent)(char** data, unsigned int* size);

    /** The same for a datagram that has arrived, before any check. **Direct**, on a socket thread. */
    void (*onIncomingPacketEvent)(char** data, unsigned int* size);

    /** Never called. */
    void (*reserved)(void);

    /** Lets the host refuse a server before the login is sent. **Direct**, on a socket thread.
     *
     *  A server must prove that it owns its unique identifier only while this member is set. Without it, take
     *  VIRTUALSERVER_UNIQUE_IDENTIFIER as no more than a claim.
     *  @param cancelConnect  Write 1 to end the connection with ERROR_invalid_server_id. */
    void (*onCheckServerUniqueIdentifierEvent)(uint64_t handlerID, const char* serverUniqueIdentifier,
                                               int* cancelConnect);

    /** Makes the form in which a server or channel password is sent, in place of the Base64 of its SHA-1.
     *  **Direct**, on the thread that passed the password.
     *  @param[out] encryptedText  Takes a zero-terminated text.
     *  @param      size           The room in it, terminator included: 128. */
    void (*onClientPasswordEncrypt)(uint64_t handlerID, const char* plaintext, char* encryptedText, int size);

    /** A file transfer has ended.
     *  @param status  ERROR_file_transfer_complete, or why it failed. */
    void (*onFileTransferStatusEvent)(uint16_t transferID, unsigned int status, const char* statusMessage,
                                      uint64_t remoteFileSize, uint64_t handlerID);

    /** One entry of a requested file list.
     *  @param datetime        Of the last change, in seconds since 1970.
     *  @param type            0 for a directory, 1 for a file.
     *  @param incompleteSize  Of an unfinished upload, and otherwise 0.
     *  @param returnCode      What the host passed with the request, or empty. */
    void (*onFileListEvent)(uint64_t handlerID, uint64_t channelID, const char* path, const char* name, uint64_t size,
                            uint64_t datetime, int type, uint64_t incompleteSize, const char* returnCode);

    /** Follows the last entry of a file list. */
    void (*onFileListFinishedEvent)(uint64_t handlerID, uint64_t channelID, const char* path);

    /** The requested facts about a file. */
    void (*onFileInfoEvent)(uint64_t handlerID, uint64_t channelID, const char* name, uint64_t size, uint64_t datetime);

    /** The server issued a token for a chat login. The library does not keep it. */
    void (*onChatLoginTokenEvent)(uint64_t handlerID, const char* token);

    /** The server issued an authentication token. The library does not keep it. */
    void (*onAuthenticationTokenEvent)(uint64_t handlerID, const char* token);
} ClientUIFunctions;

/** Room for further callbacks. The library does not read it. */
typedef struct ClientUIFunctionsRare {
    void (*reserved[70])(void);
} ClientUIFunctionsRare;

#endif /* ZENTRAVOX_CLIENT_CALLBACKS_H */
