/** @file
 *  The client library: it connects the host's user to any number of servers at once.
 *
 *  @code
 *  ClientUIFunctions callbacks = {0};
 *  uint64_t handler;
 *  char* identity;
 *  zvxclient_initClientLib(&callbacks, NULL, LOG_SINK_CONSOLE, NULL, NULL);
 *  zvxclient_spawnNewServerConnectionHandler(0, &handler);
 *  zvxclient_openPlaybackDevice(handler, NULL, NULL);
 *  zvxclient_openCaptureDevice(handler, NULL, NULL);
 *  zvxclient_createIdentity(&identity);
 *  zvxclient_startConnection(handler, identity, "127.0.0.1", 9987, "Ada", NULL, "", "");
 *  zvxclient_freeMemory(identity);
 *  // ... talk ...
 *  zvxclient_stopConnection(handler, "Goodbye");
 *  // ... wait for STATUS_DISCONNECTED ...
 *  zvxclient_destroyClientLib();
 *  @endcode
 *
 *  **Handlers.** A *handler* is the library's object for one server. It has its own devices and settings, connects any
 *  number of times, and mirrors the channels and clients of its server, so that no getter waits for the network.
 *
 *  **Errors.** A function returns ERROR_ok or another code of errors.h. On failure it leaves its result as it was,
 *  unless it says otherwise. These codes are not listed each time:
 *  - ERROR_client_library_not_initialized: the library does not run. Functions marked *standalone* work without it.
 *  - ERROR_invalid_server_connection_handler_id: there is no such handler.
 *  - ERROR_invalid_parameter: a pointer is null that may not be, or a flag names no property that is allowed here.
 *  - ERROR_not_connected: the connection has not come far enough.
 *  - ERROR_convert_error: a property's value does not convert to the type that is needed.
 *  - ERROR_out_of_memory.
 *
 *  **Memory.** The library copies what it keeps of its arguments. Every text and list that it hands out is the host's,
 *  to be released with zvxclient_freeMemory(), also after the library has stopped. Texts are UTF-8, and lists of IDs
 *  end with 0.
 *
 *  **Threads.** Any thread may call any function, except while another thread starts or stops the library. What a
 *  callback may call is told in client_callbacks.h.
 *
 *  **Requests.** A function with a `returnCode` only queues a command, and needs STATUS_CONNECTED. The server's answer,
 *  good or bad, comes through onServerErrorEvent with that text. It may be null, and must not begin with "__". A
 *  command longer than a server takes (1 MiB, its texts and lists escaped, the return code included) is refused with
 *  ERROR_invalid_parameter_size and nothing is sent. A command for which the connection's queue has no room now is
 *  refused with ERROR_currently_not_possible, and nothing of it is sent either; the connection goes on, and the queue
 *  makes room as the server acknowledges what it holds. It holds 32,768 packets of up to 500 bytes (1,108 over IPv6)
 *  for each priority: a short command takes one, and 1 MiB of text that does not compress takes about 2,150.
 *  ERROR_not_connected also comes when the connection has just ended, and once zvxclient_stopConnection() has
 *  been called for it.
 */
#ifndef ZENTRAVOX_CLIENT_H
#define ZENTRAVOX_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#include <zentravox/client_callbacks.h>
#include <zentravox/errors.h>
#include <zentravox/properties.h>
#include <zentravox/types.h>

#ifdef __ANDROID__
#include <jni.h>
#endif

/** Marks what the library exports. */
#if defined(__GNUC__) && !defined(_WIN32)
#define ZVXCLIENT_API __attribute__((visibility("default")))
#else
#define ZVXCLIENT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The tags that zvxclient_convertBBCodetoHTMLtags_v2() converts: a bit set. */
enum BBCodeTagBit {
    BBCODE_B = 1 << 0,
    BBCODE_I = 1 << 1,
    BBCODE_U = 1 << 2,
    BBCODE_S = 1 << 3,
    BBCODE_SUP = 1 << 4,
    BBCODE_SUB = 1 << 5,
    BBCODE_COLOR = 1 << 6,
    BBCODE_SIZE = 1 << 7,
    BBCODE_LEFT = 1 << 12,
    BBCODE_RIGHT = 1 << 13,
    BBCODE_CENTER = 1 << 14,
    BBCODE_URL = 1 << 16,
    BBCODE_IMG = 1 << 17,
    BBCODE_HR = 1 << 18,
    BBCODE_LIST = 1 << 20,
    BBCODE_LIST_ITEM = 1 << 21,
    BBCODE_TABLE = 1 << 22,
    BBCODE_TR = 1 << 23,
    BBCODE_TH = 1 << 24,
    BBCODE_TD = 1 << 25,

    BBCODE_BASIC = 0x3007f,     /**< From B to COLOR, with URL and IMG. */
    BBCODE_EXTENDED = 0x3f770ff /**< All. */
};

/** Is asked about every tag and, with an empty name, every run of text. In `[url=A]C[/url]`, A is the attribute and C
 *  the content.
 *  @return 0 to leave the tag as it was written, or to leave the text out. */
typedef int (*ZVXBBCodeFilter)(void* context, const char* tagName, const char* attribute, int attributeLength,
                               const char* content, int contentLength);

/** Rewrites a link target, image source, size, colour or list type.
 *  @return A text that stays the host's, and is copied at once. Null counts as empty. */
typedef const char* (*ZVXBBCodeReplacer)(void* context, const char* tagName, const char* value);

/** @name The library
 *  @{ */

#ifdef __ANDROID__
/** Hands over the Java VM, before the library is started.
 *  @param context  A global reference to the application's context. It stays the host's, and must outlast
 *                  the library. */
ZVXCLIENT_API void zvxclient_android_initJni(JavaVM* vm, jobject context);
#endif

/** Starts the library. If it runs already, this succeeds and changes nothing.
 *  @param rareFunctions    Not read; pass null.
 *  @param logTypes         LogSinkBit bits. A sink that cannot be opened is left out.
 *  @param logFolder        For LOG_SINK_FILE. Null is "logs". It is created if need be, but its parents are not.
 *  @param resourcesFolder  Sound plug-ins are loaded from the folder "soundbackends" beside the library, and then
 *                          from that in this folder. "nosound" loads none, which leaves custom devices. May be null.
 *  @retval ERROR_undefined_error  The system refused a thread or the like. */
ZVXCLIENT_API unsigned int zvxclient_initClientLib(const ClientUIFunctions* functions,
                                                   const ClientUIFunctionsRare* rareFunctions, int logTypes,
                                                   const char* logFolder, const char* resourcesFolder);

/** Destroys all handlers and stops the library, if it runs. Callbacks that are still queued are dropped, none
 *  follows, and the library can be started again. Call it before the process exits.
 *  @retval ERROR_undefined_error  Called on a thread of the library, in a callback on a sound plug-in's thread, or
 *                                 inside another call; nothing is stopped. */
ZVXCLIENT_API unsigned int zvxclient_destroyClientLib(void);

/** Gives the version, as "1.0.0 [Build: 1767225600]". *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_getClientLibVersion(char** result);

/** Gives the build number of the version. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_getClientLibVersionNumber(uint64_t* result);

/** Releases one block that the library has handed out. Null is ignored. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_freeMemory(void* pointer);

/** Writes a record to the library's log. *Standalone.*
 *  @param level  A LogLevel. **LogLevel_CRITICAL ends the process.** */
ZVXCLIENT_API unsigned int zvxclient_logMessage(const char* message, int level, const char* channel, uint64_t logID);

/** Drops the log records above a LogLevel, from now on. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_setLogVerbosity(int level);

/** Gives the text of an error code, or "unknown error code". *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_getErrorMessage(unsigned int errorCode, char** result);

/** Gives what is worth keeping until the host's next run: the list of revoked account keys (see integration.hpp).
 *  @param[out] data  Bytes, not a text. Release with zvxclient_freeMemory(). */
ZVXCLIENT_API unsigned int zvxclient_exportCachedData(char** data, int* size);

/** Takes back what zvxclient_exportCachedData() gave. Whatever its result, it starts the periodic downloads of the
 *  list, in a library that was built with an address for them. So a host that has no data yet calls it with none.
 *  @retval ERROR_invalid_parameter  The data is null, empty or unreadable. */
ZVXCLIENT_API unsigned int zvxclient_importCachedData(const char* data, int size);

/** With 0, stops the downloads and the repeated requests to integrations, as for an application that goes into the
 *  background. Any other value resumes them. */
ZVXCLIENT_API unsigned int zvxclient_setBackgroundActionState(int running);

/** @} */

/** @name Identities
 *  @{ */

/** Makes a new identity, of security level 8 or more. The text holds a private key that is scrambled but not
 *  encrypted: keep it as a secret, and use it for every login of this user. */
ZVXCLIENT_API unsigned int zvxclient_createIdentity(char** result);

/** Gives the 28 characters by which servers and other clients know an identity. *Standalone.*
 *  @retval ERROR_could_not_validate_client_identity  The text is no identity. */
ZVXCLIENT_API unsigned int zvxclient_identityStringToUniqueIdentifier(const char* identity, char** result);

/** Turns a *unique identifier* into 40 letters that can name a file. *Standalone.*
 *  @retval ERROR_convert_error  The text is no unique identifier. */
ZVXCLIENT_API unsigned int zvxclient_identityStringToFilename(const char* uniqueIdentifier, char** result);

/** @} */

/** @name Handlers and connections
 *  @{ */

/** Makes a handler. IDs count from 1, and none is used twice while the library runs.
 *  @param port  The local UDP port, up to 65535; 0 lets the system choose.
 *  @retval ERROR_unable_to_bind_network_port */
ZVXCLIENT_API unsigned int zvxclient_spawnNewServerConnectionHandler(int port, uint64_t* result);

/** Destroys a handler and closes its devices, without a word to the server: stop its connection first, and wait for
 *  STATUS_DISCONNECTED. Calls of other threads that are using the handler finish first, but this one does not wait
 *  for them. Called from a callback, as one that edits the handler's sound, it lets that work end first too. */
ZVXCLIENT_API unsigned int zvxclient_destroyServerConnectionHandler(uint64_t handlerID);

/** Lists the handlers, in ascending order. */
ZVXCLIENT_API unsigned int zvxclient_getServerConnectionHandlerList(uint64_t** result);

/** Begins to connect. Progress and outcome come through onConnectStatusChangeEvent. To stop replays, a server makes a
 *  handler wait that has tried to log in during the last two to four seconds.
 *  @param address              An IPv4 or IPv6 address; or a host name, for whose look-up this call waits.
 *  @param defaultChannelNames  The channel to enter: its name and before it those of its ancestors, from the top down,
 *                              **ended by an empty text**. Null is the server's default channel.
 *  @param defaultChannelPassword, serverPassword  Empty for none.
 *  @retval ERROR_could_not_validate_client_identity  The text is no identity, or one below security level 8.
 *  @retval ERROR_failed_connection_initialization    The handler is not disconnected, or the address or the port is
 *                                                    not usable.
 *  @retval ERROR_trying_to_connect_to_a_server_with_an_unsupported_ip_protocol */
ZVXCLIENT_API unsigned int zvxclient_startConnection(uint64_t handlerID, const char* identity, const char* address,
                                                     unsigned int port, const char* nickname,
                                                     const char* const* defaultChannelNames,
                                                     const char* defaultChannelPassword, const char* serverPassword);

/** As zvxclient_startConnection(), with the channel given by its ID. */
ZVXCLIENT_API unsigned int zvxclient_startConnectionWithChannelID(uint64_t handlerID, const char* identity,
                                                                  const char* address, unsigned int port,
                                                                  const char* nickname, uint64_t defaultChannelID,
                                                                  const char* defaultChannelPassword,
                                                                  const char* serverPassword);

/** As zvxclient_startConnection(), with more to choose.
 *  @param extra    Not used; may be null.
 *  @param rawPath  Unless it is 0, the names are joined with "/" as they are, without being escaped.
 *  @param hwid     Sent to the server with the login. */
ZVXCLIENT_API unsigned int zvxclient_startConnectionEx(uint64_t handlerID, const char* identity, const char* address,
                                                       unsigned int port, const char* extra, const char* nickname,
                                                       const char* const* defaultChannelNames, int rawPath,
                                                       const char* defaultChannelPassword, const char* serverPassword,
                                                       const char* hwid);

/** Leaves the server, or gives up connecting. The handler can connect again after STATUS_DISCONNECTED.
 *
 *  A stop is never refused for a full queue. What was asked for before it, pokes and chat notices included, reaches the
 *  server and is taken up there before the goodbye; requests made after it return ERROR_not_connected. The connection
 *  ends when the server answers the goodbye, with STATUS_DISCONNECTED and error 0. It ends by itself 5 s after the
 *  server last acknowledged anything, with error 0 if the goodbye and all before it were acknowledged, and with
 *  ERROR_canceled if they were not. A connection whose goodbye cannot be queued at all ends at once, with error 0.
 *  @param quitMessage  Shown to the other clients; may be empty.
 *  @retval ERROR_not_connected          It is not connected, or has been stopped already.
 *  @retval ERROR_invalid_parameter_size The message makes the goodbye longer than a server takes; nothing changes. */
ZVXCLIENT_API unsigned int zvxclient_stopConnection(uint64_t handlerID, const char* quitMessage);

/** Gives the ConnectStatus. */
ZVXCLIENT_API unsigned int zvxclient_getConnectionStatus(uint64_t handlerID, int* result);

/** Gives the own client's ID, which is 0 before STATUS_CONNECTED. */
ZVXCLIENT_API unsigned int zvxclient_getClientID(uint64_t handlerID, uint16_t* result);

/** @} */

/** @name Sound devices
 *  A *mode* is a sound backend, or "custom" for the devices that the host serves itself. A null or empty mode is the
 *  default one, and a null or empty device ID is its default device.
 *  @{ */

/** Lists the modes.
 *  @param[out] result  Names, ended by null. Release each, and then the array. */
ZVXCLIENT_API unsigned int zvxclient_getPlaybackModeList(char*** result);

/** As zvxclient_getPlaybackModeList(). */
ZVXCLIENT_API unsigned int zvxclient_getCaptureModeList(char*** result);

/** Gives the default mode, or the empty text. */
ZVXCLIENT_API unsigned int zvxclient_getDefaultPlayBackMode(char** result);

/** As zvxclient_getDefaultPlayBackMode(). */
ZVXCLIENT_API unsigned int zvxclient_getDefaultCaptureMode(char** result);

/** Lists the devices of a mode. A mode that does not exist has none.
 *  @param[out] result  Entries, ended by null. Each is three texts: the name to show, the ID, and an empty one. Release
 *                      the texts, then each entry, then the array. */
ZVXCLIENT_API unsigned int zvxclient_getPlaybackDeviceList(const char* mode, char**** result);

/** As zvxclient_getPlaybackDeviceList(). */
ZVXCLIENT_API unsigned int zvxclient_getCaptureDeviceList(const char* mode, char**** result);

/** Gives the default device of a mode.
 *  @param[out] result  Two texts, the name to show and the ID; both empty if there is none. Release both, and then the
 *                      array. */
ZVXCLIENT_API unsigned int zvxclient_getDefaultPlaybackDevice(const char* mode, char*** result);

/** As zvxclient_getDefaultPlaybackDevice(). */
ZVXCLIENT_API unsigned int zvxclient_getDefaultCaptureDevice(const char* mode, char*** result);

/** Has a handler play on a device, which several handlers may share. It needs no connection. A handler that asks for
 *  the default device moves along when another becomes the default.
 *  @retval ERROR_server_connection_handler_has_a_device_registered  Close that one first.
 *  @retval ERROR_sound_device_was_busy  Another try may succeed.
 *  @return Another sound error if the device does not exist or cannot be opened. */
ZVXCLIENT_API unsigned int zvxclient_openPlaybackDevice(uint64_t handlerID, const char* mode, const char* deviceID);

/** As zvxclient_openPlaybackDevice(). Of the handlers that share a capture device, one at a time gets its sound. */
ZVXCLIENT_API unsigned int zvxclient_openCaptureDevice(uint64_t handlerID, const char* mode, const char* deviceID);

/** Closes the handler's device at once, if it has one. */
ZVXCLIENT_API unsigned int zvxclient_closePlaybackDevice(uint64_t handlerID);

/** As zvxclient_closePlaybackDevice(). */
ZVXCLIENT_API unsigned int zvxclient_closeCaptureDevice(uint64_t handlerID);

/** Lets the sounds that are playing end, and closes the device. onPlaybackShutdownCompleteEvent follows. */
ZVXCLIENT_API unsigned int zvxclient_initiateGracefulPlaybackShutdown(uint64_t handlerID);

/** Makes this the handler that gets the sound of its capture device.
 *  @retval ERROR_ok_0x0003  It was already. */
ZVXCLIENT_API unsigned int zvxclient_activateCaptureDevice(uint64_t handlerID);

/** Gives the mode of the handler's device.
 *  @retval ERROR_no_playback_device_available */
ZVXCLIENT_API unsigned int zvxclient_getCurrentPlayBackMode(uint64_t handlerID, char** result);

/** Gives the mode of the handler's device.
 *  @retval ERROR_no_capture_device_available */
ZVXCLIENT_API unsigned int zvxclient_getCurrentCaptureMode(uint64_t handlerID, char** result);

/** Gives the *ID* of the handler's device.
 *  @param[out] isDefault  Whether it was opened as the default one. May be null.
 *  @retval ERROR_no_playback_device_available */
ZVXCLIENT_API unsigned int zvxclient_getCurrentPlaybackDeviceName(uint64_t handlerID, char** result, int* isDefault);

/** As zvxclient_getCurrentPlaybackDeviceName().
 *  @retval ERROR_no_capture_device_available */
ZVXCLIENT_API unsigned int zvxclient_getCurrentCaptureDeviceName(uint64_t handlerID, char** result, int* isDefault);

/** @} */

/** @name Custom devices
 *  The host drives these from threads of its own, in real time, best 10 or 20 ms a call. Samples are interleaved, and
 *  `sampleCount` counts those of one channel.
 *  @{ */

/** Adds a device to the mode "custom".
 *  @param captureFrequency, playbackFrequency  8000, 16000, 22050, 32000, 44100, 48000, 88200, 96000 or 192000; or 0
 *                                              for a device without this direction.
 *  @retval ERROR_invalid_parameter      The ID or the name is null or empty.
 *  @retval ERROR_invalid_channel_count  A count is not 1 or 2, even that of a direction which is left out.
 *  @retval ERROR_unsupported_frequency
 *  @retval ERROR_device_already_registered */
ZVXCLIENT_API unsigned int zvxclient_registerCustomDevice(const char* deviceID, const char* displayName,
                                                          int captureFrequency, int captureChannels,
                                                          int playbackFrequency, int playbackChannels);

/** Removes a custom device.
 *  @retval ERROR_device_not_registered_known
 *  @retval ERROR_device_still_in_use  A handler has it open. */
ZVXCLIENT_API unsigned int zvxclient_unregisterCustomDevice(const char* deviceID);

/** Delivers captured sound, which is copied. A device is open from its registration to its removal: while no handler
 *  captures from it, its sound is dropped, and the call succeeds. A count of 0 delivers nothing.
 *  @retval ERROR_invalid_parameter            A null pointer, or a negative count.
 *  @retval ERROR_device_not_registered_known  No custom device has this ID.
 *  @retval ERROR_invalid_capture_device       It was registered without capture, at a capture frequency of 0. */
ZVXCLIENT_API unsigned int zvxclient_processCustomCaptureData(const char* deviceID, const short* samples,
                                                              int sampleCount);

/** Fills a buffer with the sound to play next. The playback callbacks run inside this call; from them, a call that
 *  opens, closes or removes a device, or serves a custom device, gives ERROR_undefined_error and changes nothing.
 *  A count of 0 fills nothing, and gives ERROR_ok. After any error but the first below, play silence in its place.
 *  @retval ERROR_there_is_no_sound_data_for_this_period  All is silent, and the buffer holds zeros.
 *  @retval ERROR_invalid_parameter             A null pointer, or a negative count.
 *  @retval ERROR_device_not_registered_known   No custom device has this ID.
 *  @retval ERROR_invalid_playback_device       It was registered without playback, at a playback frequency of 0.
 *  @retval ERROR_no_playback_device_available  No handler has it open for playback. */
ZVXCLIENT_API unsigned int zvxclient_acquireCustomPlaybackData(const char* deviceID, short* buffer, int sampleCount);

/** @} */

/** @name The own voice
 *  @{ */

/** Gives a setting of zvxclient_setPreProcessorConfigValue(), or the pre-processor's "name". */
ZVXCLIENT_API unsigned int zvxclient_getPreProcessorConfigValue(uint64_t handlerID, const char* key, char** result);

/** Changes how captured sound is cleaned, and when it is sent. The handler must have a capture device. A switch is
 *  "true" or "false"; only "denoise" is on at first.
 *  | key | value |
 *  |---|---|
 *  | "aec", "echo_canceling" | switch: echo cancellation |
 *  | "agc" | switch: automatic gain |
 *  | "denoise" | switch: noise suppression |
 *  | "denoiser_level" | its strength, 0 to 3 |
 *  | "typing_suppression" | switch: see zvxclient_setKeyPressedDuringChunk() |
 *  | "vad" | switch: send only while there is voice, and not all the time |
 *  | "vad_mode" | what decides that there is voice: "0" the likelihood, "1" the level, "2" both, "3" the level as "1" |
 *  | "voiceactivation_level" | the level that counts as voice, in dB |
 *  | "vad_likelihood" | the likelihood of speech that counts as voice, 0 to 1 |
 *  | "vad_extrabuffersize" | how many blocks of voice must pass before talking starts |
 *  @retval ERROR_internal_preprocessor  The key or the value is not understood.
 *  @retval ERROR_invalid_parameter      The mode or the likelihood is out of range.
 *  @retval ERROR_preprocessor_disabled  There is no capture device. So it is with the two getters. */
ZVXCLIENT_API unsigned int zvxclient_setPreProcessorConfigValue(uint64_t handlerID, const char* key, const char* value);

/** Gives "decibel_last_period", the level of the sound that was captured last, as for a level meter. */
ZVXCLIENT_API unsigned int zvxclient_getPreProcessorInfoValueFloat(uint64_t handlerID, const char* key, float* result);

/** Gives the encoder's "name", "bitrate" or "quality", which follow the own channel. It needs a capture device. */
ZVXCLIENT_API unsigned int zvxclient_getEncodeConfigValue(uint64_t handlerID, const char* key, char** result);

/** Tells the typing suppression of all handlers that a key was just pressed. */
ZVXCLIENT_API unsigned int zvxclient_setKeyPressedDuringChunk(void);

/** Gives a setting of zvxclient_setGlobalConfigValue(). **The delay is answered in blocks of 10 ms.**
 *  @retval ERROR_invalid_parameter  The key is neither of the two. */
ZVXCLIENT_API unsigned int zvxclient_getGlobalConfigValueAsInt(const char* key, int* result);

/** Changes a setting of all handlers, until the library stops. An unknown key is ignored.
 *  | key | value |
 *  |---|---|
 *  | "input_deactivation_delay_active" | "1" or "true": send on for a moment after CLIENT_INPUT_DEACTIVATED is set |
 *  | "input_deactivation_delay_ms" | for how long; 300 at first |
 *
 *  @retval ERROR_invalid_parameter  The delay does not begin with a number, or one beyond the range of an int. */
ZVXCLIENT_API unsigned int zvxclient_setGlobalConfigValue(const char* key, const char* value);

/** Chooses where the own voice goes, as for a microphone test.
 *  @param mode  A LocalTestMode. */
ZVXCLIENT_API unsigned int zvxclient_setLocalTestMode(uint64_t handlerID, int mode);

/** Has the server set the own CLIENT_IS_RECORDING, to let the others know. The library itself records nothing.
 *  Without a connection this succeeds and does nothing. */
ZVXCLIENT_API unsigned int zvxclient_startVoiceRecording(uint64_t handlerID);

/** Has it cleared again, likewise. */
ZVXCLIENT_API unsigned int zvxclient_stopVoiceRecording(uint64_t handlerID);

/** @} */

/** @name Whispers
 *  A whisper is played only if its sender is allowed and in view: subscribe to the channels that may whisper.
 *  @{ */

/** Has a client speak to these channels and clients in place of its own channel. Either array may be null. With both
 *  null, the client speaks to its channel again.
 *  @param clientID  0 or the own ID sets the own list, which is no request: nothing is sent, and no answer comes.
 *  @retval ERROR_invalid_parameter_size  An array has more than 64 entries; for another client, more than 255. */
ZVXCLIENT_API unsigned int zvxclient_requestClientSetWhisperList(uint64_t handlerID, uint16_t clientID,
                                                                 const uint64_t* channelIDArray,
                                                                 const uint16_t* clientIDArray, const char* returnCode);

/** Has the own client whisper to a group, until zvxclient_requestClientSetWhisperList() replaces that.
 *  @param type        A GroupWhisperType.
 *  @param targetMode  A GroupWhisperTargetMode.
 *  @param targetID    The server group or channel group. */
ZVXCLIENT_API unsigned int zvxclient_setGroupWhisperTarget(uint64_t handlerID, uint8_t type, uint8_t targetMode,
                                                           uint64_t targetID);

/** Adds a client to those whose whispers are played; the others raise onIgnoredWhisperEvent. 0 allows everybody,
 *  without changing the list. */
ZVXCLIENT_API unsigned int zvxclient_allowWhispersFrom(uint64_t handlerID, uint16_t clientID);

/** Undoes zvxclient_allowWhispersFrom(). The end of a connection does so for all.
 *  @retval ERROR_invalid_client_id  The client is not on the list. */
ZVXCLIENT_API unsigned int zvxclient_removeFromAllowedWhispersFrom(uint64_t handlerID, uint16_t clientID);

/** Replaces that list. Null empties it. */
ZVXCLIENT_API unsigned int zvxclient_setWhisperReceiveWhitelist(uint64_t handlerID, const uint16_t* clientIDs);

/** Gives that list. */
ZVXCLIENT_API unsigned int zvxclient_getWhisperReceiveWhitelist(uint64_t handlerID, uint16_t** result);

/** Gives 1 if a client is on that list, and otherwise 0. */
ZVXCLIENT_API unsigned int zvxclient_isWhisperReceiveWhitelisted(uint64_t handlerID, uint16_t clientID, int* result);

/** @} */

/** @name Playback
 *  Unless they say otherwise, these give ERROR_no_playback_device_available for a handler without a playback device.
 *  @{ */

/** Gives one of the first four settings of zvxclient_setPlaybackConfigValue(). */
ZVXCLIENT_API unsigned int zvxclient_getPlaybackConfigValueAsFloat(uint64_t handlerID, const char* key, float* result);

/** Changes how a handler plays.
 *  | key | value |
 *  |---|---|
 *  | "volume_modifier" | of all voices, in dB |
 *  | "echo_reduction_ducking" | added to that while the own client talks, in dB |
 *  | "volume_factor_wave" | of wave files, in dB |
 *  | "mono_speaker_destination" | where mono sound goes: "0" all speakers, "1" front centre, "2" front left and right |
 *  | "agc", "agc_experimental_mode" | "true" or "false": level the voices |
 *  | "comfort_noise_enabled" | "true" or "false": fill silence with faint noise |
 *  | "comfort_noise_volume_db" | its level |
 *  @retval ERROR_invalid_parameter  The key is unknown, or the level too loud.
 *  @retval ERROR_convert_error      The value is no number. */
ZVXCLIENT_API unsigned int zvxclient_setPlaybackConfigValue(uint64_t handlerID, const char* key, const char* value);

/** Makes a client in view louder or softer. Without a playback device the value is kept for later.
 *  @param decibels  Limited to the range from -30 to 40.
 *  @retval ERROR_invalid_client_id */
ZVXCLIENT_API unsigned int zvxclient_setClientVolumeModifier(uint64_t handlerID, uint16_t clientID, float decibels);

/** Gives a count of the jitter buffer of a client who is talking.
 *  @param key  "requested_drops", "requested_interpolations" or "unrequested_iterpolations" (spelt so).
 *  @retval ERROR_invalid_client_id  The handler decodes no voice of this client: it has no playback device, has had no
 *                                   voice from the client, or does not exist. */
ZVXCLIENT_API unsigned int zvxclient_getJitterBufferValueAsInt(uint64_t handlerID, uint16_t clientID, const char* key,
                                                               int* result);

/** Plays a wave file once, for the own user alone.
 *  @return A file error or one of the wave errors if it cannot be played. */
ZVXCLIENT_API unsigned int zvxclient_playWaveFile(uint64_t handlerID, const char* path);

/** As zvxclient_playWaveFile(), with a handle for the functions below.
 *  @param loop             Unless it is 0, the file repeats until it is closed.
 *  @param[out] waveHandle  **Set it to 0 first.** While the handler has no playback device, or that is unplugged, this
 *                          succeeds, plays nothing and leaves the handle as it was.
 *  @retval ERROR_missing_required_parameter  `waveHandle` is null. */
ZVXCLIENT_API unsigned int zvxclient_playWaveFileHandle(uint64_t handlerID, const char* path, int loop,
                                                        uint64_t* waveHandle);

/** Pauses a wave file or, with 0, lets it go on. */
ZVXCLIENT_API unsigned int zvxclient_pauseWaveFileHandle(uint64_t handlerID, uint64_t waveHandle, int pause);

/** Stops a wave file, and ends its handle. */
ZVXCLIENT_API unsigned int zvxclient_closeWaveFileHandle(uint64_t handlerID, uint64_t waveHandle);

/** Places the listener. A null position is the origin, and a null direction the default one. */
ZVXCLIENT_API unsigned int zvxclient_systemset3DListenerAttributes(uint64_t handlerID, const ZVX_VECTOR* position,
                                                                   const ZVX_VECTOR* forward, const ZVX_VECTOR* up);

/** Scales the space.
 *  @param distanceFactor  Multiplies all distances; 1 at first.
 *  @param rolloffScale    How fast sound fades with distance; 1 at first. */
ZVXCLIENT_API unsigned int zvxclient_systemset3DSettings(uint64_t handlerID, float distanceFactor, float rolloffScale);

/** Places a *client* in view, whose voice then comes from there.
 *  @retval ERROR_invalid_client_id */
ZVXCLIENT_API unsigned int zvxclient_channelset3DAttributes(uint64_t handlerID, uint16_t clientID,
                                                            const ZVX_VECTOR* position);

/** Places a wave file. */
ZVXCLIENT_API unsigned int zvxclient_set3DWaveAttributes(uint64_t handlerID, uint64_t waveHandle,
                                                         const ZVX_VECTOR* position);

/** @} */

/** @name Requests
 *  See *Requests* above. Arrays of IDs end with 0.
 *  @{ */

/** Moves clients, the own one or others, into a channel.
 *  @param password  The channel's; empty for none. */
ZVXCLIENT_API unsigned int zvxclient_requestClientMove(uint64_t handlerID, const uint16_t* clientIDArray,
                                                       uint64_t newChannelID, const char* password,
                                                       const char* returnCode);

/** Sends clients to the default channel. */
ZVXCLIENT_API unsigned int zvxclient_requestClientKickFromChannel(uint64_t handlerID, const uint16_t* clientIDArray,
                                                                  const char* reason, const char* returnCode);

/** Ends the connections of clients. */
ZVXCLIENT_API unsigned int zvxclient_requestClientKickFromServer(uint64_t handlerID, const uint16_t* clientIDArray,
                                                                 const char* reason, const char* returnCode);

/** Stops playing these clients, and has the server stop sending their voice. onUpdateClientEvent follows for each.
 *  The own client and those that are muted already are skipped; if none is left, nothing is sent and no answer
 *  comes. It needs STATUS_CONNECTION_ESTABLISHING. */
ZVXCLIENT_API unsigned int zvxclient_requestMuteClients(uint64_t handlerID, const uint16_t* clientIDArray,
                                                        const char* returnCode);

/** Undoes zvxclient_requestMuteClients(), in the same way. */
ZVXCLIENT_API unsigned int zvxclient_requestUnmuteClients(uint64_t handlerID, const uint16_t* clientIDArray,
                                                          const char* returnCode);

/** Asks for those properties of a client that do not come by themselves. onUpdateClientEvent follows.
 *  @retval ERROR_invalid_client_id
 *  @retval ERROR_currently_not_possible  They were asked for in this second already. */
ZVXCLIENT_API unsigned int zvxclient_requestClientVariables(uint64_t handlerID, uint16_t clientID,
                                                            const char* returnCode);

/** Asks for the figures of a client's connection. onConnectionInfoEvent follows: with what the server knows, and
 *  once more if the server had to ask that client for the rest. */
ZVXCLIENT_API unsigned int zvxclient_requestConnectionInfo(uint64_t handlerID, uint16_t clientID,
                                                           const char* returnCode);

/** Deletes a channel with its subchannels.
 *  @param force  Unless it is 0, also when there are clients in them. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelDelete(uint64_t handlerID, uint64_t channelID, int force,
                                                          const char* returnCode);

/** Gives a channel another parent, or 0 for none.
 *  @param newOrder  The sibling that it is to follow; 0 to be the first. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelMove(uint64_t handlerID, uint64_t channelID,
                                                        uint64_t newParentChannelID, uint64_t newOrder,
                                                        const char* returnCode);

/** Asks for CHANNEL_DESCRIPTION. onUpdateChannelEvent follows. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelDescription(uint64_t handlerID, uint64_t channelID,
                                                               const char* returnCode);

/** Asks to see the clients of these channels. Those of the own channel are always seen. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelSubscribe(uint64_t handlerID, const uint64_t* channelIDArray,
                                                             const char* returnCode);

/** Undoes zvxclient_requestChannelSubscribe(). */
ZVXCLIENT_API unsigned int zvxclient_requestChannelUnsubscribe(uint64_t handlerID, const uint64_t* channelIDArray,
                                                               const char* returnCode);

/** Subscribes to all channels. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelSubscribeAll(uint64_t handlerID, const char* returnCode);

/** Unsubscribes from all channels. */
ZVXCLIENT_API unsigned int zvxclient_requestChannelUnsubscribeAll(uint64_t handlerID, const char* returnCode);

/** Sends a text to one client.
 *  @retval ERROR_invalid_parameter_size  The message is empty. */
ZVXCLIENT_API unsigned int zvxclient_requestSendPrivateTextMsg(uint64_t handlerID, const char* message,
                                                               uint16_t targetClientID, const char* returnCode);

/** As zvxclient_requestSendPrivateTextMsg(), to the own channel.
 *  @param channelID  Not used. */
ZVXCLIENT_API unsigned int zvxclient_requestSendChannelTextMsg(uint64_t handlerID, const char* message,
                                                               uint64_t channelID, const char* returnCode);

/** As zvxclient_requestSendPrivateTextMsg(), to all clients. */
ZVXCLIENT_API unsigned int zvxclient_requestSendServerTextMsg(uint64_t handlerID, const char* message,
                                                              const char* returnCode);

/** Asks for the server's properties anew. onServerUpdatedEvent follows. */
ZVXCLIENT_API unsigned int zvxclient_requestServerVariables(uint64_t handlerID, const char* returnCode);

/** Asks for the figures of the server's traffic. onServerConnectionInfoEvent follows. */
ZVXCLIENT_API unsigned int zvxclient_requestServerConnectionInfo(uint64_t handlerID, const char* returnCode);

/** @} */

/** @name Requests for other servers
 *  The server library does not know these commands, and answers them with an error.
 *  @{ */

/** Asks for a chat with a client.
 *  @param type  Must be "private". */
ZVXCLIENT_API unsigned int zvxclient_requestChat(uint64_t handlerID, const char* type, uint16_t clientID,
                                                 const char* returnCode);

/** Asks for a client's attention. */
ZVXCLIENT_API unsigned int zvxclient_requestClientPoke(uint64_t handlerID, uint16_t clientID, const char* message,
                                                       const char* returnCode);

/** Tells a client that the user is writing to it. */
ZVXCLIENT_API unsigned int zvxclient_clientChatComposing(uint64_t handlerID, uint16_t clientID, const char* returnCode);

/** Tells a client that the user has closed the chat with it. */
ZVXCLIENT_API unsigned int zvxclient_clientChatClosed(uint64_t handlerID, const char* uniqueIdentifier,
                                                      uint16_t clientID, const char* returnCode);

/** Asks which clients use an identity. onClientIDsEvent follows. */
ZVXCLIENT_API unsigned int zvxclient_requestClientIDs(uint64_t handlerID, const char* uniqueIdentifier,
                                                      const char* returnCode);

/** Asks for the database ID of an identity. */
ZVXCLIENT_API unsigned int zvxclient_requestClientDBIDfromUID(uint64_t handlerID, const char* uniqueIdentifier,
                                                              const char* returnCode);

/** Asks for lines of the server's log. The server decides what the numbers mean. */
ZVXCLIENT_API unsigned int zvxclient_requestServerLog(uint64_t handlerID, int lines, uint64_t beginPosition,
                                                      int reverse, int instance, const char* returnCode);

/** Adds a server password that expires. Both passwords are sent as they are, not hashed. */
ZVXCLIENT_API unsigned int zvxclient_requestServerTemporaryPasswordAdd(uint64_t handlerID, const char* password,
                                                                       const char* description, uint64_t duration,
                                                                       uint64_t targetChannelID,
                                                                       const char* targetChannelPassword,
                                                                       const char* returnCode);

/** Removes such a password. */
ZVXCLIENT_API unsigned int zvxclient_requestServerTemporaryPasswordDel(uint64_t handlerID, const char* password,
                                                                       const char* returnCode);

/** Asks for the list of such passwords. */
ZVXCLIENT_API unsigned int zvxclient_requestServerTemporaryPasswordList(uint64_t handlerID, const char* returnCode);

/** @} */

/** @name The own client
 *  `flag` is a ClientProperty. All but the flush work without a connection.
 *  @{ */

/** Gives a property, with the changes that have not been flushed yet. */
ZVXCLIENT_API unsigned int zvxclient_getClientSelfVariableAsInt(uint64_t handlerID, size_t flag, int* result);

/** As zvxclient_getClientSelfVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getClientSelfVariableAsString(uint64_t handlerID, size_t flag, char** result);

/** Changes a property. The server learns of it with the next flush or login.
 *  @param flag  CLIENT_NICKNAME, CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED, CLIENT_OUTPUTONLY_MUTED,
 *               CLIENT_INPUT_DEACTIVATED, CLIENT_META_DATA, CLIENT_AWAY or CLIENT_AWAY_MESSAGE. */
ZVXCLIENT_API unsigned int zvxclient_setClientSelfVariableAsInt(uint64_t handlerID, size_t flag, int value);

/** As zvxclient_setClientSelfVariableAsInt().
 *  @param flag  Also CLIENT_SECURITY_HASH, CLIENT_ENCRYPTION_CIPHERS, CLIENT_FLAG_AVATAR, CLIENT_NICKNAME_PHONETIC,
 *               CLIENT_DEFAULT_TOKEN, CLIENT_IS_CHANNEL_COMMANDER, CLIENT_BADGES, CLIENT_MYZENTRAVOX_ID,
 *               CLIENT_INTEGRATIONS, CLIENT_ACTIVE_INTEGRATIONS_INFO, CLIENT_SIGNED_BADGES or CLIENT_USER_TAG. */
ZVXCLIENT_API unsigned int zvxclient_setClientSelfVariableAsString(uint64_t handlerID, size_t flag, const char* value);

/** Sends the changes, as a request.
 *  @retval ERROR_ok_0x0003               There are none that the server needs to know; no answer comes.
 *  @retval ERROR_currently_not_possible  Too many earlier flushes await their answer. */
ZVXCLIENT_API unsigned int zvxclient_flushClientSelfUpdates(uint64_t handlerID, const char* returnCode);

/** @} */

/** @name Clients
 *  `flag` is a ClientProperty. These answer for the clients in view, from STATUS_CONNECTION_ESTABLISHING on, and give
 *  ERROR_invalid_client_id for any other; only CLIENT_FLAG_TALKING and CLIENT_IS_MUTED are answered for every ID.
 *  @{ */

/** Lists the clients, in no particular order. */
ZVXCLIENT_API unsigned int zvxclient_getClientList(uint64_t handlerID, uint16_t** result);

/** Gives the channel that a client is in. If it is not in view, the failure leaves 0. */
ZVXCLIENT_API unsigned int zvxclient_getChannelOfClient(uint64_t handlerID, uint16_t clientID, uint64_t* result);

/** Gives a property, as the server has announced it. */
ZVXCLIENT_API unsigned int zvxclient_getClientVariableAsInt(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                            int* result);

/** As zvxclient_getClientVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getClientVariableAsUInt64(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                               uint64_t* result);

/** As zvxclient_getClientVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getClientVariableAsString(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                               char** result);

/** @} */

/** @name Channels
 *  `flag` is a ChannelProperty. The getters answer from STATUS_CONNECTION_ESTABLISHING on, and give
 *  ERROR_invalid_channel_id for a channel that does not exist. The setters only collect values for a flush, for one
 *  channel at a time; for another one they give that error too. Channel 0 stands for a channel to be created.
 *  @{ */

/** Lists the channels, in no particular order. */
ZVXCLIENT_API unsigned int zvxclient_getChannelList(uint64_t handlerID, uint64_t** result);

/** Lists the clients in view in a channel, in ascending order. */
ZVXCLIENT_API unsigned int zvxclient_getChannelClientList(uint64_t handlerID, uint64_t channelID, uint16_t** result);

/** Gives a channel's parent, or 0 at the top level. If the channel does not exist, the failure leaves 0. */
ZVXCLIENT_API unsigned int zvxclient_getParentChannelOfChannel(uint64_t handlerID, uint64_t channelID,
                                                               uint64_t* result);

/** Finds a channel. If there is none, this succeeds and gives 0.
 *  @param channelNames  Its name and before it those of its ancestors, from the top down, **ended by an empty text**.
 */
ZVXCLIENT_API unsigned int zvxclient_getChannelIDFromChannelNames(uint64_t handlerID, const char* const* channelNames,
                                                                  uint64_t* result);

/** Gives the seconds since the last client left a channel.
 *  @retval ERROR_channel_not_empty
 *  @retval ERROR_client_is_not_subscribed_to_the_channel  Or not to all channels below it.
 *  @retval ERROR_server_version_is_too_old_for_command */
ZVXCLIENT_API unsigned int zvxclient_getChannelEmptySecs(uint64_t handlerID, uint64_t channelID, int* result);

/** Gives a property, as the server has announced it. */
ZVXCLIENT_API unsigned int zvxclient_getChannelVariableAsInt(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                             int* result);

/** As zvxclient_getChannelVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getChannelVariableAsUInt64(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                                uint64_t* result);

/** As zvxclient_getChannelVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getChannelVariableAsString(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                                char** result);

/** Collects a change. A password is given in the clear, and sets CHANNEL_FLAG_PASSWORD too.
 *  @param flag  CHANNEL_NAME, _NAME_PHONETIC, _TOPIC, _DESCRIPTION, _PASSWORD, _CODEC, _CODEC_QUALITY,
 *               _CODEC_IS_UNENCRYPTED, _MAXCLIENTS, _MAXFAMILYCLIENTS, _NEEDED_TALK_POWER, _DELETE_DELAY,
 *               _FLAG_PERMANENT, _FLAG_SEMI_PERMANENT, _FLAG_DEFAULT, _FLAG_MAXCLIENTS_UNLIMITED,
 *               _FLAG_MAXFAMILYCLIENTS_UNLIMITED or _FLAG_MAXFAMILYCLIENTS_INHERITED. */
ZVXCLIENT_API unsigned int zvxclient_setChannelVariableAsInt(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                             int value);

/** As zvxclient_setChannelVariableAsInt().
 *  @param flag  Only CHANNEL_ORDER. */
ZVXCLIENT_API unsigned int zvxclient_setChannelVariableAsUInt64(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                                uint64_t value);

/** As zvxclient_setChannelVariableAsInt(). An empty password removes the password.
 *  @param flag  Also CHANNEL_ORDER, _SECURITY_SALT and _BANNER_GFX_URL, but not _DELETE_DELAY. */
ZVXCLIENT_API unsigned int zvxclient_setChannelVariableAsString(uint64_t handlerID, uint64_t channelID, size_t flag,
                                                                const char* value);

/** Sends the changes of a channel, as a request.
 *  @retval ERROR_ok_0x0003           There are none; no answer comes.
 *  @retval ERROR_invalid_channel_id  They are for another channel, and are kept; or the channel is gone. */
ZVXCLIENT_API unsigned int zvxclient_flushChannelUpdates(uint64_t handlerID, uint64_t channelID,
                                                         const char* returnCode);

/** Sends the values of channel 0, as a request to create it. They are discarded even if that fails.
 *  @param parentChannelID  0 for the top level.
 *  @retval ERROR_invalid_channel_id  There are none, or they are for an existing channel. */
ZVXCLIENT_API unsigned int zvxclient_flushChannelCreation(uint64_t handlerID, uint64_t parentChannelID,
                                                          const char* returnCode);

/** @} */

/** @name The server and the figures of connections
 *  These answer from STATUS_CONNECTED on.
 *  @{ */

/** Gives a VirtualServerProperty. */
ZVXCLIENT_API unsigned int zvxclient_getServerVariableAsInt(uint64_t handlerID, size_t flag, int* result);

/** As zvxclient_getServerVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getServerVariableAsUInt64(uint64_t handlerID, size_t flag, uint64_t* result);

/** As zvxclient_getServerVariableAsInt(). */
ZVXCLIENT_API unsigned int zvxclient_getServerVariableAsString(uint64_t handlerID, size_t flag, char** result);

/** Gives a ConnectionProperty of a client. A failure may leave 0 in a numeric result.
 *  @param clientID  0 or the own ID for the present figures of the own connection. Those of another client are what
 *                   zvxclient_requestConnectionInfo() has fetched.
 *  @retval ERROR_invalid_parameter          The own connection has no such figure of this type.
 *  @retval ERROR_no_cached_connection_info  Nothing has been fetched for this client.
 *  @retval ERROR_currently_not_possible     This figure was not among what was fetched. */
ZVXCLIENT_API unsigned int zvxclient_getConnectionVariableAsUInt64(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                                   uint64_t* result);

/** As zvxclient_getConnectionVariableAsUInt64(); for the ping, the packet losses and the totals. */
ZVXCLIENT_API unsigned int zvxclient_getConnectionVariableAsDouble(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                                   double* result);

/** As zvxclient_getConnectionVariableAsUInt64(); for the two addresses. */
ZVXCLIENT_API unsigned int zvxclient_getConnectionVariableAsString(uint64_t handlerID, uint16_t clientID, size_t flag,
                                                                   char** result);

/** Forgets what has been fetched for a client.
 *  @retval ERROR_invalid_client_id  Nothing has. */
ZVXCLIENT_API unsigned int zvxclient_cleanUpConnectionInfo(uint64_t handlerID, uint16_t clientID);

/** Gives a ConnectionProperty that zvxclient_requestServerConnectionInfo() has fetched, and 0 until then. */
ZVXCLIENT_API unsigned int zvxclient_getServerConnectionVariableAsUInt64(uint64_t handlerID, size_t flag,
                                                                         uint64_t* result);

/** As zvxclient_getServerConnectionVariableAsUInt64(). */
ZVXCLIENT_API unsigned int zvxclient_getServerConnectionVariableAsFloat(uint64_t handlerID, size_t flag, float* result);

/** @} */

/** @name Files
 *  Each channel has a tree of files, in which a path begins with "/". A null channel password is the empty one.
 *
 *  A *transfer* gets its ID at once, and ends with exactly one onFileTransferStatusEvent, which also brings whatever
 *  goes wrong after the call. One that fails after its start keeps what has arrived, so that it can be resumed.
 *  Transfers go on after a disconnect, and are interrupted when their handler is destroyed. An upload whose
 *  handler's connection has ended is interrupted once the server has received every byte, since the server could no
 *  longer report a failure.
 *
 *  A transfer is asked of the server that its handler is connected to when the call is made, once its local file is
 *  open. If that connection has ended by then, nothing is asked of any server, even one that the handler has
 *  connected to since, and the transfer ends with ERROR_not_connected.
 *  @{ */

/** Uploads a file. It is complete once the server has stored all of it, which a server that reads slowly may do long
 *  after the last byte has left; an old server, which does not say so, is taken to have it when it has been silent for
 *  half a second after that byte. A server that ends the connection before it has received every byte fails the
 *  upload with ERROR_lost_file_transfer_connection. While a server that has received every byte has yet to confirm
 *  them, it is asked every few seconds what it has stored of the file, through its file information. Each question
 *  goes right behind a request about channel 0, which no server has, so that its answer is told from every other;
 *  both are answered to the library, and neither to onFileInfoEvent nor to onServerErrorEvent. Its word that it has
 *  the whole file, after it has said that it had less, completes the upload (a file that is whole from the first
 *  answer may be another of that name, where the server keeps the upload under a name of its own); once it has shown
 * for a minute no sign of still reading, neither taking more nor storing more, the upload fails with
 * ERROR_lost_file_transfer_connection. If the handler's connection ends, the upload goes on, and the server's close
 * after every byte still completes it; nothing else can then show that the server reads or fails, so without that close
 * it ends with ERROR_file_transfer_interrupted a minute after the server took its last byte.
 *  @param file             Its path in the channel; a missing first "/" is added. The last part of it is also the
 *                          name of the local file.
 *  @param overwrite        Whether it replaces a file that is there.
 *  @param resume           Whether it continues one.
 *  @param sourceDirectory  The folder of the local file. Null or empty is "/", not the working directory.
 *  @param[out] result      The transfer's ID.
 *  @retval ERROR_invalid_file_name       `file` is null.
 *  @retval ERROR_currently_not_possible  All 4096 IDs are in use. */
ZVXCLIENT_API unsigned int zvxclient_sendFile(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                              const char* file, int overwrite, int resume, const char* sourceDirectory,
                                              uint16_t* result, const char* returnCode);

/** Downloads a file, likewise; but `file` is sent as it stands. A local file is overwritten only once the server has
 *  agreed, and a refusal leaves the folder as it was.
 *  @retval ERROR_overwrite_excludes_resume  Both are set. */
ZVXCLIENT_API unsigned int zvxclient_requestFile(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                                 const char* file, int overwrite, int resume,
                                                 const char* destinationDirectory, uint16_t* result,
                                                 const char* returnCode);

/** Halts a transfer, which then ends with ERROR_file_transfer_canceled. Its server is told through the handler that
 *  the transfer was made for.
 *  @param handlerID             Names a handler, which need not be the transfer's.
 *  @param deleteUnfinishedFile  Whether the server is to delete what it has of an upload.
 *  @retval ERROR_invalid_file_transfer_id  There is no such transfer.
 *  @retval ERROR_file_transfer_canceled    It has been halted before.
 *  @retval ERROR_not_connected             The connection that the server announced the transfer on has ended, even if
 *                                          the handler has connected again; it is halted all the same, and no server
 *                                          is told. */
ZVXCLIENT_API unsigned int zvxclient_haltTransfer(uint64_t handlerID, uint16_t transferID, int deleteUnfinishedFile,
                                                  const char* returnCode);

/** Lists a folder, through onFileListEvent and onFileListFinishedEvent. For an empty one the server answers
 *  ERROR_database_empty_result_set. */
ZVXCLIENT_API unsigned int zvxclient_requestFileList(uint64_t handlerID, uint64_t channelID,
                                                     const char* channelPassword, const char* path,
                                                     const char* returnCode);

/** Asks for the size and the date of a file, which come through onFileInfoEvent before the reply to the request. A
 *  server sends no reply to a request that succeeds without a return code, null or empty. */
ZVXCLIENT_API unsigned int zvxclient_requestFileInfo(uint64_t handlerID, uint64_t channelID,
                                                     const char* channelPassword, const char* file,
                                                     const char* returnCode);

/** Deletes files and whole folders, up to the first that cannot be deleted.
 *  @param files  Ended by null. */
ZVXCLIENT_API unsigned int zvxclient_requestDeleteFile(uint64_t handlerID, uint64_t channelID,
                                                       const char* channelPassword, const char* const* files,
                                                       const char* returnCode);

/** Creates a folder, in one that is there. */
ZVXCLIENT_API unsigned int zvxclient_requestCreateDirectory(uint64_t handlerID, uint64_t channelID,
                                                            const char* channelPassword, const char* directoryPath,
                                                            const char* returnCode);

/** Renames or moves a file or a folder. A file that has the new name is replaced.
 *  @param toChannelID  0 for the same channel. */
ZVXCLIENT_API unsigned int zvxclient_requestRenameFile(uint64_t handlerID, uint64_t fromChannelID,
                                                       const char* fromChannelPassword, uint64_t toChannelID,
                                                       const char* toChannelPassword, const char* oldFile,
                                                       const char* newFile, const char* returnCode);

/** @} */

/** @name The progress of a transfer
 *  A transfer can be asked about until 30 seconds after its end. Then its ID gives ERROR_invalid_file_transfer_id,
 *  with 0 for the file's size, the status, the speeds and the run time, until a new transfer gets it.
 *  @{ */

/** What zvxclient_getTransferStatus() gives. */
enum FileTransferState { FILETRANSFER_INITIALISING = 0, FILETRANSFER_ACTIVE = 1, FILETRANSFER_FINISHED = 2 };

/** The name of the file, without a folder. */
ZVXCLIENT_API unsigned int zvxclient_getTransferFileName(uint16_t transferID, char** result);

/** The local folder, without its last "/". */
ZVXCLIENT_API unsigned int zvxclient_getTransferFilePath(uint16_t transferID, char** result);

/** The folder in the channel, without its last "/". */
ZVXCLIENT_API unsigned int zvxclient_getTransferFileRemotePath(uint16_t transferID, char** result);

/** The size of the whole file; for a download, 0 until the server has told it. */
ZVXCLIENT_API unsigned int zvxclient_getTransferFileSize(uint16_t transferID, uint64_t* result);

/** How much of the file is done, with the part that was there before a resume. */
ZVXCLIENT_API unsigned int zvxclient_getTransferFileSizeDone(uint16_t transferID, uint64_t* result);

/** 1 for an upload, 0 for a download. */
ZVXCLIENT_API unsigned int zvxclient_isTransferSender(uint16_t transferID, int* result);

/** A FileTransferState. */
ZVXCLIENT_API unsigned int zvxclient_getTransferStatus(uint16_t transferID, int* result);

/** Bytes a second over the last five seconds. Not a number in the first millisecond. */
ZVXCLIENT_API unsigned int zvxclient_getCurrentTransferSpeed(uint16_t transferID, float* result);

/** The same since the transfer was made. */
ZVXCLIENT_API unsigned int zvxclient_getAverageTransferSpeed(uint16_t transferID, float* result);

/** Whole seconds since the transfer was made. */
ZVXCLIENT_API unsigned int zvxclient_getTransferRunTime(uint16_t transferID, uint64_t* result);

/** @} */

/** @name Speed limits for transfers
 *  In bytes a second, for all transfers, for those of one handler, and for one transfer; the tightest holds. Each is
 *  UINT64_MAX at first, and never less than 5760. A getter that does not find its handler or transfer writes 0.
 *  A limit holds from the moment it is set. What all transfers together left unused may be spent later, up to one
 *  second's worth; a handler and a transfer save nothing up.
 *  @{ */

/** Gives the limit of all uploads together. */
ZVXCLIENT_API unsigned int zvxclient_getInstanceSpeedLimitUp(uint64_t* limit);

/** Sets the limit of all uploads together. */
ZVXCLIENT_API unsigned int zvxclient_setInstanceSpeedLimitUp(uint64_t newLimit);

/** Gives the limit of all downloads together. */
ZVXCLIENT_API unsigned int zvxclient_getInstanceSpeedLimitDown(uint64_t* limit);

/** Sets the limit of all downloads together. */
ZVXCLIENT_API unsigned int zvxclient_setInstanceSpeedLimitDown(uint64_t newLimit);

/** Gives the limit of a handler's uploads together. */
ZVXCLIENT_API unsigned int zvxclient_getServerConnectionHandlerSpeedLimitUp(uint64_t handlerID, uint64_t* limit);

/** Sets the limit of a handler's uploads together. */
ZVXCLIENT_API unsigned int zvxclient_setServerConnectionHandlerSpeedLimitUp(uint64_t handlerID, uint64_t newLimit);

/** Gives the limit of a handler's downloads together. */
ZVXCLIENT_API unsigned int zvxclient_getServerConnectionHandlerSpeedLimitDown(uint64_t handlerID, uint64_t* limit);

/** Sets the limit of a handler's downloads together. */
ZVXCLIENT_API unsigned int zvxclient_setServerConnectionHandlerSpeedLimitDown(uint64_t handlerID, uint64_t newLimit);

/** Gives the limit of one transfer. */
ZVXCLIENT_API unsigned int zvxclient_getTransferSpeedLimit(uint16_t transferID, uint64_t* limit);

/** Sets the limit of one transfer. */
ZVXCLIENT_API unsigned int zvxclient_setTransferSpeedLimit(uint16_t transferID, uint64_t newLimit);

/** @} */

/** @name Names of properties
 *  @{ */

/** Gives the number of a property, as CLIENT_NICKNAME for "client_nickname".
 *  @retval ERROR_convert_error  There is no such name; the result is then SIZE_MAX. */
ZVXCLIENT_API unsigned int zvxclient_clientPropertyStringToFlag(const char* name, size_t* result);

/** As zvxclient_clientPropertyStringToFlag(). */
ZVXCLIENT_API unsigned int zvxclient_channelPropertyStringToFlag(const char* name, size_t* result);

/** As zvxclient_clientPropertyStringToFlag(). */
ZVXCLIENT_API unsigned int zvxclient_serverPropertyStringToFlag(const char* name, size_t* result);

/** As zvxclient_clientPropertyStringToFlag(). */
ZVXCLIENT_API unsigned int zvxclient_connectionPropertyStringToFlag(const char* name, size_t* result);

/** Gives the name of a property.
 *  @retval ERROR_convert_error  There is no such number. */
ZVXCLIENT_API unsigned int zvxclient_clientPropertyFlagToString(size_t flag, char** result);

/** As zvxclient_clientPropertyFlagToString(). */
ZVXCLIENT_API unsigned int zvxclient_channelPropertyFlagToString(size_t flag, char** result);

/** As zvxclient_clientPropertyFlagToString(). */
ZVXCLIENT_API unsigned int zvxclient_serverPropertyFlagToString(size_t flag, char** result);

/** As zvxclient_clientPropertyFlagToString(). */
ZVXCLIENT_API unsigned int zvxclient_connectionPropertyFlagToString(size_t flag, char** result);

/** @} */

/** @name Showing texts
 *  All are *standalone*. **The converters do not escape HTML:** escape a text from another client before you convert
 *  it, and filter its links.
 *  @{ */

/** Converts the tags of BBCODE_BASIC. */
ZVXCLIENT_API unsigned int zvxclient_convertBBCodetoHTMLtags(const char* text, char** result);

/** Converts the tags of BBCODE_EXTENDED. */
ZVXCLIENT_API unsigned int zvxclient_convertExtendedBBCodeToHTMLtags(const char* text, char** result);

/** Converts the chosen tags. Either function may be null; they run inside this call.
 *  @param tags  BBCodeTagBit bits. */
ZVXCLIENT_API unsigned int zvxclient_convertBBCodetoHTMLtags_v2(const char* text, unsigned int tags,
                                                                ZVXBBCodeFilter filter, void* filterContext,
                                                                ZVXBBCodeReplacer replacer, void* replacerContext,
                                                                char** result);

/** A ZVXBBCodeFilter that refuses links to local files, to scripts and to data, and those with a malformed scheme. */
ZVXCLIENT_API int zvxclient_bbcode_filter_url(void* context, const char* tagName, const char* attribute,
                                              int attributeLength, const char* content, int contentLength);

/** A ZVXBBCodeFilter that refuses images from anywhere but http, https, ftp and zvximage. */
ZVXCLIENT_API int zvxclient_bbcode_filter_img(void* context, const char* tagName, const char* attribute,
                                              int attributeLength, const char* content, int contentLength);

/** A ZVXBBCodeFilter that refuses what either of those two does. */
ZVXCLIENT_API int zvxclient_bbcode_filter_urlAndImg(void* context, const char* tagName, const char* attribute,
                                                    int attributeLength, const char* content, int contentLength);

/** Returns 1 if a link starts with a host and needs "http://" in front of it, and otherwise 0. */
ZVXCLIENT_API int zvxclient_bbcode_shouldPrependHTTP(const char* link);

/** Undoes the escapes of the command protocol, such as "\s" for a blank. */
ZVXCLIENT_API unsigned int zvxclient_unescapeString(const char* text, char** result);

/** @} */

/** @name Without effect
 *  @{ */

/** Returns ERROR_not_implemented. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_requestSlotsFromProvisioningServer(void);

/** Returns ERROR_not_implemented. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_cancelRequestSlotsFromProvisioningServer(void);

/** Returns ERROR_not_implemented. *Standalone.* */
ZVXCLIENT_API unsigned int zvxclient_startConnectionWithProvisioningKey(void);

/** Does nothing. */
ZVXCLIENT_API unsigned int zvxclient_setArtificialOutgoingPacketLossPercent(float percent);

/** Does nothing. */
ZVXCLIENT_API unsigned int zvxclient_setArtificialIncomingPacketLossPercent(float percent);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* ZENTRAVOX_CLIENT_H */
