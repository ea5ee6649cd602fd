/** @file
 *  The functions through which the server library reports to its host and asks for its permission.
 *
 *  The host zeroes a ServerLibFunctions, sets the members that it wants and passes it to zvxserver_initServerLib(),
 *  which copies it. A member that is null is never called.
 *
 *  **Threads.** A callback runs in the middle of the work that caused it: on a thread of the library or, for what the
 *  host does itself, on the host's. Several can run at once. Unless a member names its thread, it runs under the lock
 *  of its virtual server, which does nothing else meanwhile except relay voice. The library's one timer, which resends
 *  for all servers, waits for that lock too. So return promptly, and do not wait for a thread that is calling the
 *  library.
 *
 *  **Calling back.** A callback may call any function but zvxserver_initServerLib() and zvxserver_destroyServerLib().
 *  It should keep to its own virtual server: the callbacks of two servers that each reach for the other can deadlock.
 *  The logging and datagram callbacks run under inner locks, and should call only the standalone functions,
 *  zvxserver_getVirtualServerList() and zvxserver_stopVirtualServer().
 *
 *  **Permissions.** A question is asked before anything has changed. ERROR_ok allows, as does a null member; any other
 *  code refuses and goes to the client, ERROR_permission_error being the usual one. Nothing is asked about what the
 *  host or the server does itself, unless a member says so.
 *
 *  Texts are UTF-8. Every pointer belongs to the library and is valid until the callback returns. An *invoker* is the
 *  client that caused an event, or 0 for the host and the server.
 */
#ifndef ZENTRAVOX_SERVER_CALLBACKS_H
#define ZENTRAVOX_SERVER_CALLBACKS_H

#include <stdint.h>

#include <zentravox/types.h>

/** A client in a question. */
typedef struct ServerLibClientInfo {
    uint16_t clientID;    /**< Its ID on the virtual server. */
    uint64_t channel;     /**< The channel that it is in. */
    const char* ident;    /**< CLIENT_UNIQUE_IDENTIFIER. */
    const char* nickname; /**< CLIENT_NICKNAME. */
} ServerLibClientInfo;

/** One property in a question about a change. */
typedef struct ServerLibPropertyChange {
    unsigned char itemIsValid;   /**< 1 if the item is filled; otherwise all of it is zero. */
    unsigned char proposedIsSet; /**< 1 if the change sets this property. */
    const char* current;         /**< The present value. */
    const char* proposed;        /**< The new value; null unless `proposedIsSet`. */
} ServerLibPropertyChange;

/** The number of items in a ServerLibPropertyChanges. */
#define ZVXSERVER_PROPERTY_CHANGE_COUNT 64

/** A change of a client or a channel. Filled are those of the client properties 0 to 21, or of the channel properties 0
 *  to 17, that other clients may see: never a password or a salt. Writing to it has no effect. */
typedef struct ServerLibPropertyChanges {
    ServerLibPropertyChange items[ZVXSERVER_PROPERTY_CHANGE_COUNT]; /**< By ClientProperty or ChannelProperty. */
} ServerLibPropertyChanges;

/** The end of a file transfer. */
typedef struct ServerLibFileTransferEvent {
    uint16_t clientID;         /**< The client that asked for the transfer. */
    uint16_t transferID;       /**< The server's number for the transfer. */
    uint16_t remoteTransferID; /**< The client's. */
    unsigned int status;       /**< An error code; ERROR_file_transfer_complete at the end of a whole transfer. */
    const char* msg;           /**< The status as text. */
    uint64_t remoteFileSize;   /**< The size of the server's file. */
    uint64_t bytes;            /**< How much of the file its receiver has. */
    int isSender;              /**< 1 if the server sends, 0 if it receives. */
} ServerLibFileTransferEvent;

/** What a path is wanted for. */
enum ServerLibFileAction {
    FT_INIT_SERVER = 0,  /**< The folder of a virtual server. */
    FT_INIT_CHANNEL = 1, /**< The folder of a channel. */
    FT_UPLOAD = 2,
    FT_DOWNLOAD = 3,
    FT_DELETE = 4,
    FT_CREATEDIR = 5,
    FT_RENAME = 6,
    FT_FILELIST = 7,
    FT_FILEINFO = 8
};

/** The question of onTransformFilePath. */
typedef struct ServerLibTransformFilePathRequest {
    uint64_t channel;     /**< 0 for FT_INIT_SERVER. */
    const char* filename; /**< The name that the client gave. */
    int action;           /**< A ServerLibFileAction. */
    int nameBufferSize;   /**< The size of `transformedFileName`, with the terminating zero. */
    int pathBufferSize;   /**< The size of `channelPath`, with the terminating zero. */
} ServerLibTransformFilePathRequest;

/** The answer of onTransformFilePath. The host writes into the buffers, and leaves the pointers as they are. */
typedef struct ServerLibTransformFilePathResult {
    char* transformedFileName; /**< Holds the file name on entry. */
    char* channelPath;         /**< Holds the folder that the library would use. */
    int logAction;             /**< 0 on entry. Any other value has the library log the action. */
} ServerLibTransformFilePathResult;

/** An upload that a client wants to start. */
typedef struct ServerLibFileTransferInitUploadArgs {
    uint64_t reserved;    /**< Not for the host. */
    const char* filename; /**< The path within the channel's files. */
    uint64_t size;        /**< Of the whole file, in bytes. */
    uint64_t channel;     /**< The channel whose files it joins. */
    int overwrite;        /**< Whether it may replace a file. */
    int resume;           /**< Whether it continues one. */
} ServerLibFileTransferInitUploadArgs;

/** A download that a client wants to start. */
typedef struct ServerLibFileTransferInitDownloadArgs {
    uint64_t reserved;    /**< Not for the host. */
    const char* filename; /**< The path within the channel's files. */
    uint64_t channel;     /**< The channel that has the file. */
} ServerLibFileTransferInitDownloadArgs;

/** A file of a channel. */
typedef struct ServerLibChannelFile {
    uint64_t channel; /**< The channel that has the file. */
    const char* name; /**< The path within the channel's files. */
} ServerLibChannelFile;

/** The files that a client asks about. */
typedef struct ServerLibFileTransferGetFileInfoArgs {
    uint64_t reserved;                 /**< Not for the host. */
    int count;                         /**< The number of files. */
    const ServerLibChannelFile* files; /**< In the order of the request. */
} ServerLibFileTransferGetFileInfoArgs;

/** A folder that a client wants listed. */
typedef struct ServerLibFileTransferGetFileListArgs {
    uint64_t reserved; /**< Not for the host. */
    uint64_t channel;  /**< The channel that has the folder. */
    const char* path;  /**< Within the channel's files. */
} ServerLibFileTransferGetFileListArgs;

/** The files that a client wants deleted. */
typedef struct ServerLibFileTransferDeleteFileArgs {
    uint64_t reserved;  /**< Not for the host. */
    uint64_t channel;   /**< The channel that has the files. */
    int count;          /**< The number of names. */
    const char** names; /**< The paths within the channel's files. */
} ServerLibFileTransferDeleteFileArgs;

/** A folder that a client wants created. */
typedef struct ServerLibFileTransferCreateDirectoryArgs {
    uint64_t reserved;   /**< Not for the host. */
    uint64_t channel;    /**< The channel whose files it joins. */
    const char* dirname; /**< The path within the channel's files. */
} ServerLibFileTransferCreateDirectoryArgs;

/** The bits of a rename's `flags`. */
enum ServerLibRenameFlag { FT_RENAME_TO_OTHER_CHANNEL = 0x1 };

/** A file that a client wants renamed or moved. */
typedef struct ServerLibFileTransferRenameFileArgs {
    uint64_t flags;       /**< ServerLibRenameFlag bits. */
    uint64_t fromChannel; /**< The channel that has the file. */
    uint64_t toChannel;   /**< Valid only with FT_RENAME_TO_OTHER_CHANNEL. */
    const char* oldName;  /**< The path that it has. */
    const char* newName;  /**< The path that it is to get. */
} ServerLibFileTransferRenameFileArgs;

/** The host's callbacks. */
typedef struct ServerLibFunctions {
    /** 20 ms of a talking client's voice, decoded to mono, on the library's voice thread. Without this member the
     *  library decodes nothing, and the next two are never called.
     *  @param voiceData      Signed 16-bit samples in the machine's byte order.
     *  @param voiceDataSize  In bytes.
     *  @param frequency      The sample rate in Hz. */
    void (*onVoiceDataEvent)(uint64_t serverID, uint16_t clientID, unsigned char* voiceData, unsigned int voiceDataSize,
                             unsigned int frequency);

    /** A talk spurt begins; on the thread that relays its first packet. Each spurt has exactly one start, then its
     *  voice, then exactly one stop. A whisper is a spurt of its own. Needs onVoiceDataEvent. */
    void (*onClientStartTalkingEvent)(uint64_t serverID, uint16_t clientID);

    /** The spurt's last voice has been delivered; on the voice thread, or on the one that stops the library. The
     *  client or its server may be gone by then. Needs onVoiceDataEvent. */
    void (*onClientStopTalkingEvent)(uint64_t serverID, uint16_t clientID);

    /** A login has passed every check, and no other client knows of it yet.
     *  @param[out] removeClientError  ERROR_ok on entry. Any other code refuses the login with that code; otherwise
     *                                 onClientDisconnectedEvent follows exactly once. */
    void (*onClientConnectedEvent)(uint64_t serverID, uint16_t clientID, uint64_t channelID,
                                   unsigned int* removeClientError);

    /** A client leaves the server from this channel. */
    void (*onClientDisconnectedEvent)(uint64_t serverID, uint16_t clientID, uint64_t channelID);

    /** A client has changed its channel, and the clients have been told. */
    void (*onClientMovedEvent)(uint64_t serverID, uint16_t clientID, uint64_t oldChannelID, uint64_t newChannelID);

    /** A channel was created. Also called for each channel of a virtual server that is starting, whose ID the functions
     *  do not accept yet. */
    void (*onChannelCreatedEvent)(uint64_t serverID, uint16_t invokerClientID, uint64_t channelID);

    /** A channel's properties have changed. */
    void (*onChannelEditedEvent)(uint64_t serverID, uint16_t invokerClientID, uint64_t channelID);

    /** A channel is gone. Called for each channel that a deletion removes. */
    void (*onChannelDeletedEvent)(uint64_t serverID, uint16_t invokerClientID, uint64_t channelID);

    /** A text message is about to go to the whole server. */
    void (*onServerTextMessageEvent)(uint64_t serverID, uint16_t invokerClientID, const char* textMessage);

    /** A text message is about to go to a channel. */
    void (*onChannelTextMessageEvent)(uint64_t serverID, uint16_t invokerClientID, uint64_t targetChannelID,
                                      const char* textMessage);

    /** A log record, on the thread that logs it. Needs LOG_SINK_CALLBACK.
     *  @param level         A LogLevel.
     *  @param serverID      0 for the library as a whole.
     *  @param completeLine  The record as the other sinks write it. */
    void (*onUserLoggingMessageEvent)(const char* message, int level, const char* channel, uint64_t serverID,
                                      const char* time, const char* completeLine);

    /** Never called. Leave it null. */
    void (*reserved)(void);

    /** A UDP datagram is about to be sent, on the thread that sends it. The host may change the bytes, shorten `*size`,
     *  or point `*data` to a buffer of its own. That stays the host's, and must remain valid until this callback is
     *  next called on the same thread. */
    void (*onOutgoingPacketEvent)(char** data, unsigned int* size);

    /** A UDP datagram has arrived and is not yet decoded, on a socket thread. Otherwise as onOutgoingPacketEvent. */
    void (*onIncomingPacketEvent)(char** data, unsigned int* size);

    /** The transfer of a client that is still there has a new status; on the timer thread, under the server's lock. */
    void (*onFileTransferEvent)(const ServerLibFileTransferEvent* data);

    /** May the client log in? Asked after the server password has been checked. */
    unsigned int (*onPermClientCanConnect)(uint64_t serverID, const ServerLibClientInfo* client);

    /** May the client read a channel's description? */
    unsigned int (*onPermClientCanGetChannelDescription)(uint64_t serverID, const ServerLibClientInfo* client);

    /** May the client's properties change? Also asked by zvxserver_flushClientVariable(). */
    unsigned int (*onPermClientUpdate)(uint64_t serverID, uint16_t clientID, ServerLibPropertyChanges* variables);

    /** May the client kick these clients from their channels? */
    unsigned int (*onPermClientKickFromChannel)(uint64_t serverID, const ServerLibClientInfo* client, int toKickCount,
                                                const ServerLibClientInfo* toKickClients, const char* reasonText);

    /** May the client kick these clients from the server? */
    unsigned int (*onPermClientKickFromServer)(uint64_t serverID, const ServerLibClientInfo* client, int toKickCount,
                                               const ServerLibClientInfo* toKickClients, const char* reasonText);

    /** May the client move these clients? One that moves itself is in the list. */
    unsigned int (*onPermClientMove)(uint64_t serverID, const ServerLibClientInfo* client, int toMoveCount,
                                     const ServerLibClientInfo* toMoveClients, uint64_t newChannel,
                                     const char* reasonText);

    /** May the client give the channel this parent? 0 is the top level. */
    unsigned int (*onPermChannelMove)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t channelID,
                                      uint64_t newParentChannelID);

    /** May the client send this message?
     *  @param targetMode             A TextTarget.
     *  @param targetClientOrChannel  0 for the whole server. */
    unsigned int (*onPermSendTextMessage)(uint64_t serverID, const ServerLibClientInfo* client, uint16_t targetMode,
                                          uint64_t targetClientOrChannel, const char* textMessage);

    /** May the client see the server's traffic statistics? */
    unsigned int (*onPermServerRequestConnectionInfo)(uint64_t serverID, const ServerLibClientInfo* client);

    /** May the client see the statistics of another's connection?
     *  @param[in,out] mayViewIpPort  1 on entry. Set it to 0 to leave the target's address out of the answer. A client
     *                                is always told its own. */
    unsigned int (*onPermSendConnectionInfo)(uint64_t serverID, const ServerLibClientInfo* client, int* mayViewIpPort,
                                             const ServerLibClientInfo* targetClient);

    /** May the client create this channel? The current values are a new channel's defaults. */
    unsigned int (*onPermChannelCreate)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t parentChannelID,
                                        ServerLibPropertyChanges* variables);

    /** May the client edit the channel so? */
    unsigned int (*onPermChannelEdit)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t channelID,
                                      ServerLibPropertyChanges* variables);

    /** May the client delete the channel? */
    unsigned int (*onPermChannelDelete)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t channelID);

    /** May the client subscribe to the channel? */
    unsigned int (*onPermChannelSubscribe)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t channelID);

    /** May the client upload? This and the next six are asked once the channel's password has been checked. */
    unsigned int (*permFileTransferInitUpload)(uint64_t serverID, const ServerLibClientInfo* client,
                                               const ServerLibFileTransferInitUploadArgs* params);

    /** May the client download? */
    unsigned int (*permFileTransferInitDownload)(uint64_t serverID, const ServerLibClientInfo* client,
                                                 const ServerLibFileTransferInitDownloadArgs* params);

    /** May the client see the size and date of these files? */
    unsigned int (*permFileTransferGetFileInfo)(uint64_t serverID, const ServerLibClientInfo* client,
                                                const ServerLibFileTransferGetFileInfoArgs* params);

    /** May the client list the folder? */
    unsigned int (*permFileTransferGetFileList)(uint64_t serverID, const ServerLibClientInfo* client,
                                                const ServerLibFileTransferGetFileListArgs* params);

    /** May the client delete these files? */
    unsigned int (*permFileTransferDeleteFile)(uint64_t serverID, const ServerLibClientInfo* client,
                                               const ServerLibFileTransferDeleteFileArgs* params);

    /** May the client create the folder? */
    unsigned int (*permFileTransferCreateDirectory)(uint64_t serverID, const ServerLibClientInfo* client,
                                                    const ServerLibFileTransferCreateDirectoryArgs* params);

    /** May the client rename or move the file? */
    unsigned int (*permFileTransferRenameFile)(uint64_t serverID, const ServerLibClientInfo* client,
                                               const ServerLibFileTransferRenameFileArgs* params);

    /** Brings a server or channel password that the host has set into the form in which clients send it; their hosts
     *  must hash alike. Without this member that form is the Base64 of the password's SHA-1.
     *  @param[out] hashOut  Takes the hash as a text, of `hashOutSize` bytes at most with its terminating zero.
     *  @return ERROR_ok, or the code with which setting the password is to fail. */
    unsigned int (*onHashPassword)(uint64_t serverID, const char* plaintext, char* hashOut, unsigned int hashOutSize);

    /** Lets the host choose where a file or a folder lies on disk.
     *  @param invokerClientID  0 when the server asks for its own or a channel's folder.
     *  @return ERROR_ok to go on with `result`, or the code with which the action is to fail. */
    unsigned int (*onTransformFilePath)(uint64_t serverID, uint16_t invokerClientID,
                                        const ServerLibTransformFilePathRequest* request,
                                        ServerLibTransformFilePathResult* result);

    /** Replaces the check of the server password at a login, whether or not the server has one.
     *  @param password  As the client sent it, which is hashed.
     *  @return ERROR_ok to accept; ERROR_invalid_server_password is the usual refusal. */
    unsigned int (*onServerPasswordCheck)(uint64_t serverID, const ServerLibClientInfo* client, const char* password);

    /** Replaces the check of a channel's password, when a client joins the channel or reaches for its files.
     *  @param password  As the client sent it, which is hashed.
     *  @return ERROR_ok to accept; ERROR_invalid_channel_password is the usual refusal. */
    unsigned int (*onChannelPasswordCheck)(uint64_t serverID, const ServerLibClientInfo* client, uint64_t channelID,
                                           const char* password);
} ServerLibFunctions;

#endif /* ZENTRAVOX_SERVER_CALLBACKS_H */
