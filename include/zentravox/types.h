/** @file
 *  The enumerations and small records that hosts of the server and of the client library share.
 *
 *  Functions and callbacks carry these values as plain integers. Most also travel on the wire, so none ever changes.
 */
#ifndef ZENTRAVOX_TYPES_H
#define ZENTRAVOX_TYPES_H

/** The weight of a log record. A verbosity keeps the records of its own and of all lower values. */
enum LogLevel {
    LogLevel_CRITICAL = 0, /**< Ends the process once the record is written. */
    LogLevel_ERROR = 1,
    LogLevel_WARNING = 2,
    LogLevel_DEBUG = 3,
    LogLevel_INFO = 4,
    LogLevel_DEVEL = 5
};

/** Where a library writes its log: a bit set, given at start-up. Other bits are ignored. */
enum LogSinkBit {
    LOG_SINK_NONE = 0x00,
    LOG_SINK_FILE = 0x01,     /**< A file in the log folder. */
    LOG_SINK_CONSOLE = 0x02,  /**< The console of the process. */
    LOG_SINK_CALLBACK = 0x04, /**< The host's logging callback. */
    LOG_SINK_SYSLOG = 0x20    /**< The system log; server library only. */
};

/** The voice codec of a channel (CHANNEL_CODEC). Every codec carries 20 ms a frame. */
enum CodecType {
    CODEC_SPEEX_NARROWBAND = 0,    /**< Mono, 8 kHz. */
    CODEC_SPEEX_WIDEBAND = 1,      /**< Mono, 16 kHz. */
    CODEC_SPEEX_ULTRAWIDEBAND = 2, /**< Mono, 32 kHz. */
    CODEC_CELT_MONO = 3,           /**< Mono, 48 kHz. */
    CODEC_OPUS_VOICE = 4,          /**< Mono, 48 kHz; the default. */
    CODEC_OPUS_MUSIC = 5           /**< Stereo, 48 kHz. */
};

/** Who decides whether voice is encrypted (VIRTUALSERVER_CODEC_ENCRYPTION_MODE). */
enum VoiceEncryptionMode {
    VOICE_ENCRYPTION_BY_CHANNEL = 0, /**< Each channel, with CHANNEL_CODEC_IS_UNENCRYPTED. */
    VOICE_ENCRYPTION_NEVER = 1,
    VOICE_ENCRYPTION_ALWAYS = 2
};

/** Why a client or a channel changed: the `reasonid` of a notification. */
enum ReasonID {
    REASON_NONE = 0,         /**< The client logged in, or moved by itself. */
    REASON_MOVED = 1,        /**< Moved by another client or by the host. */
    REASON_SUBSCRIPTION = 2, /**< Came into view or left it with a channel subscription. */
    REASON_LOST_CONNECTION = 3,
    REASON_KICK_CHANNEL = 4,
    REASON_KICK_SERVER = 5,
    REASON_KICK_SERVER_BAN = 6,
    REASON_SERVER_STOP = 7,
    REASON_CLIENT_DISCONNECTED = 8,
    REASON_CHANNELUPDATE = 9, /**< A requested description arrived, or the channel lost its default mark. */
    REASON_CHANNELEDIT = 10,
    REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN = 11
};

/** To whom a text message goes. */
enum TextTarget { TEXT_TARGET_CLIENT = 1, TEXT_TARGET_CHANNEL = 2, TEXT_TARGET_SERVER = 3 };

/** Which clients of the chosen channels hear a group whisper. */
enum GroupWhisperType {
    GROUPWHISPERTYPE_SERVERGROUP = 0,
    GROUPWHISPERTYPE_CHANNELGROUP = 1,
    GROUPWHISPERTYPE_CHANNELCOMMANDER = 2,
    GROUPWHISPERTYPE_ALLCLIENTS = 3,
    GROUPWHISPERTYPE_UNKNOWN = 4
};

/** Which channels a group whisper reaches, seen from the sender's channel. */
enum GroupWhisperTargetMode {
    GROUPWHISPERTARGETMODE_ALL = 0,
    GROUPWHISPERTARGETMODE_CURRENTCHANNEL = 1,
    GROUPWHISPERTARGETMODE_PARENTCHANNEL = 2,
    GROUPWHISPERTARGETMODE_ALLPARENTCHANNELS = 3,
    GROUPWHISPERTARGETMODE_CHANNELFAMILY = 4,         /**< The channel and all below it. */
    GROUPWHISPERTARGETMODE_ANCESTORCHANNELFAMILY = 5, /**< Its top-level ancestor and all below that. */
    GROUPWHISPERTARGETMODE_SUBCHANNELS = 6,           /**< The channels directly below it. */
    GROUPWHISPERTARGETMODE_UNKNOWN = 7
};

/** What a client's move means for the view of the client that is told of it. */
enum Visibility {
    ENTER_VISIBILITY = 0,  /**< The client comes into view. */
    RETAIN_VISIBILITY = 1, /**< It was in view and stays there. */
    LEAVE_VISIBILITY = 2   /**< It leaves the view. */
};

/** How far a client's connection to a server has come. */
enum ConnectStatus {
    STATUS_DISCONNECTED = 0,
    STATUS_CONNECTING = 1,              /**< The handshake is under way. */
    STATUS_CONNECTED = 2,               /**< The server has accepted the login. */
    STATUS_CONNECTION_ESTABLISHING = 3, /**< Channels and clients are arriving. */
    STATUS_CONNECTION_ESTABLISHED = 4   /**< The view of the server is complete. */
};

/** Whether a client is talking. */
enum TalkStatus {
    TALK_STATUS_SILENT = 0,
    TALK_STATUS_TALKING = 1,
    TALK_STATUS_MUTED_TALKING = 2 /**< The own client speaks, but nothing is sent. */
};

/** Where the own voice goes. Every mode but the first works without an established connection. */
enum LocalTestMode {
    LOCAL_TEST_OFF = 0,               /**< To the server. */
    LOCAL_TEST_LOOPBACK_ONLY = 1,     /**< To the own playback. */
    LOCAL_TEST_LOOPBACK_AND_SEND = 2, /**< To both. */
    LOCAL_TEST_TALK_STATUS_ONLY = 3   /**< Nowhere; only the talk status is reported. */
};

/** What kind of peer a client is (CLIENT_TYPE). */
enum ClientKind { CLIENT_KIND_NORMAL = 0, CLIENT_KIND_QUERY = 1 };

/** A position or a direction in space. */
typedef struct ZVX_VECTOR {
    float x;
    float y;
    float z;
} ZVX_VECTOR;

#endif /* ZENTRAVOX_TYPES_H */
