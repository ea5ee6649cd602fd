/** @file
 *  The interface between the client library and a sound plug-in.
 *
 *  A plug-in is a shared library that drives one audio system and exports the fifteen functions declared here. On
 *  Linux its file name ends in "_soundbackend.so", and it lies in a folder "soundbackends", either beside the client
 *  library or under the resources folder. "The host" below is the client library.
 *
 *  A device is opened, started, stopped and closed, in that order; a stopped device is never started again. One ID
 *  may be open once for playback and once for capture.
 *
 *  <b>The processing lock.</b> A plug-in holds it around every getPlaybackData and processCaptureData call. The host
 *  takes it with zvxsoundbackend_lockDSP() while it lists, opens, starts, pairs, stops and closes devices, so those
 *  calls need no lock of their own, and a device thread that waits for the lock must still notice a request to stop.
 *  The lock is not recursive. An application's playback hooks run under it, and so must not open, close or list
 *  devices.
 *
 *  <b>Device IDs must be trusted.</b> A plug-in may hand an ID to its audio system verbatim, and an ALSA device
 *  string can name files to write and commands to run. Never pass on an ID that came from a peer.
 *
 *  Texts are UTF-8 and zero-terminated. Records are lent for the duration of one call. Unless it says otherwise, a
 *  function returns ERR_OK or a negative code. */
#ifndef ZENTRAVOX_SOUNDBACKEND_H
#define ZENTRAVOX_SOUNDBACKEND_H

#include <stdint.h>

#include <zentravox/speakers.h>

#if defined(_WIN32)
#define ZVXSOUNDBACKEND_EXPORT __declspec(dllexport)
#else
#define ZVXSOUNDBACKEND_EXPORT __attribute__((visibility("default")))
#endif

#if defined(__ANDROID__) && !defined(ZVXSOUNDBACKEND_ANDROID)
#define ZVXSOUNDBACKEND_ANDROID
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The only interface version that the host accepts. */
#define ZVXSOUNDBACKEND_API_VERSION 1

/** The most bytes of a device's ID or name that a zvxsoundbackend_deviceIdAndName holds. */
#define ZVXSOUNDBACKEND_MAX_TEXT_LENGTH 247

enum zvxsoundbackend_deviceType { DEVICETYPE_PLAYBACK = 1, DEVICETYPE_CAPTURE = 2 };

/** A new device is announced by NOTIFY_DEVICEADDED and then DEVICESTATE_AVAILABLE, a vanished one by
 *  DEVICESTATE_UNAVAILABLE and then NOTIFY_DEVICEREMOVED. The host acts on the state changes. */
enum zvxsoundbackend_notifyType {
    NOTIFY_DEFAULTDEVICECHANGED = 1, /**< The value is the device type. */
    NOTIFY_DEVICEADDED = 2,          /**< The value is the device type. */
    NOTIFY_DEVICEREMOVED = 3,        /**< The value is the device type. */
    NOTIFY_DEVICESTATECHANGED = 4    /**< The value is a zvxsoundbackend_deviceState. */
};

enum zvxsoundbackend_deviceState {
    DEVICESTATE_AVAILABLE = 1,
    DEVICESTATE_UNPLUGGED = 2,
    DEVICESTATE_UNAVAILABLE = 4,
    DEVICESTATE_NEED_REOPEN = 8 /**< The host closes the device and opens it again, in whatever format it has now. */
};

/** The host's log levels. Any other value is logged as an error. */
enum zvxsoundbackend_messageLevel {
    MESSAGELEVEL_CRITICAL = 0, /**< Ends the application's process. */
    MESSAGELEVEL_ERROR = 1,
    MESSAGELEVEL_WARNING = 2,
    MESSAGELEVEL_DEBUG = 3,
    MESSAGELEVEL_INFO = 4,
    MESSAGELEVEL_DEVEL = 5
};

/** The codes that all plug-ins share. A plug-in may add its own. */
enum zvxsoundbackend_error {
    ERR_OK = 0,
    ERR_OS_ERROR = -1,
    ERR_NOTSUPPORTED = -4,
    ERR_UNKNOWN_DEVICETYPE = -5,
    ERR_INIT_IMPL = -6,
    ERR_INIT_COREAUDIO_IMPL = -6,
    ERR_INIT_ALSA_IMPL = -7,
    ERR_INIT_DIRECTSOUND_IMPL = -8,
    ERR_INVALID_PARAM = -10,
    ERR_DEVICE_BUSY = -16, /**< From an opening; the host tries again. */
    ERR_NOT_IMPLEMENTED = -100,
    ERR_NOT_CONNECTED = -101,
    ERR_NOT_INITIALIZED_YET = -119,
    ERR_DEVICE_ALREADY_OPEN = -120,
    ERR_DEVICE_NOT_OPEN = -121,
    ERR_GETTING_DEVICE = -124,
    ERR_DEVICE_INITIALIZE = -125,
    ERR_START = -130,
    ERR_ALREADY_STARTED = -131,
    ERR_NOT_STARTED = -132,
    ERR_STOP = -135,
    ERR_ALREADY_STOPPED = -136,
    ERR_INVALID_CONTEXT_ID = -144,
    ERR_ECHO_DEV_NOT_OPEN = -145,
    ERR_SOUNDBACKEND = -200, /**< A failure inside the audio system, which each plug-in names after its own. */
    ERR_ALSA = -200,
    ERR_COREAUDIO = -200,
    ERR_PERMISSION_DENIED = -2572 /**< From an opening; the application is told "permission error". */
};

/** What a plug-in is. It stays valid while the plug-in is loaded. */
typedef struct zvxsoundbackend_info {
    uint32_t apiVersion; /**< ZVXSOUNDBACKEND_API_VERSION. */
    const char* name;    /**< The mode ID that applications see, and the log channel. Anything but "custom". */
    uint32_t prio;       /**< The backend with the smallest number is the default mode. */
    uint8_t hasCustomDefaultHandling; /**< 1: the default device is a pseudo device that is not enumerated. */
    uint8_t hasCustomDeviceNames;     /**< 1: the host may open IDs that were never enumerated. */
} zvxsoundbackend_info;

/** A request for sound to play. */
typedef struct zvxsoundbackend_playbackParams {
    uint32_t contextId;  /**< As given to zvxsoundbackend_openDevice(). */
    uint8_t isStarting;  /**< Not used by the host; pass 0. */
    void* sampleBuffer;  /**< Room for sampleCount interleaved frames in the device's format. */
    int32_t sampleCount; /**< Frames wanted. */
} zvxsoundbackend_playbackParams;

/** A block of captured sound, or its echo reference. */
typedef struct zvxsoundbackend_captureParams {
    uint32_t contextId;  /**< That of the opening; in an echo reference, the association's echoContextId. */
    void* sampleBuffer;  /**< Interleaved frames in the format that the opening or the association reported. */
    int32_t sampleCount; /**< Frames. */
} zvxsoundbackend_captureParams;

/** One device. Longer texts are cut to ZVXSOUNDBACKEND_MAX_TEXT_LENGTH bytes. */
typedef struct zvxsoundbackend_deviceIdAndName {
    uint8_t deviceIdLength;
    uint8_t deviceNameLength;
    uint8_t reserved[6]; /**< Zero. */
    char deviceId[ZVXSOUNDBACKEND_MAX_TEXT_LENGTH + 1];
    char deviceName[ZVXSOUNDBACKEND_MAX_TEXT_LENGTH + 1];
} zvxsoundbackend_deviceIdAndName;

/** How a plug-in reaches the host. The plug-in copies the table. It does without an entry that is NULL, and plays
 *  silence where getPlaybackData is missing. */
typedef struct zvxsoundbackend_globalCallbacks {
    /** The first argument of every callback. */
    void* callbackParam;

    /** Reports a zvxsoundbackend_notifyType. Call it from any thread that does not hold the processing lock. The
     *  host ignores what it is told before it has first listed the devices. */
    void (*notify)(void* callbackParam, int notifyType, const char* deviceId, int value);

    /** Asks for sound. @return The frames written; the plug-in plays silence for the rest. */
    int (*getPlaybackData)(void* callbackParam, const char* deviceId, const zvxsoundbackend_playbackParams* params);

    /** Delivers captured sound. @param echo  What was played in the same span of time, or NULL. */
    void (*processCaptureData)(void* callbackParam, const char* deviceId, const zvxsoundbackend_captureParams* captured,
                               const zvxsoundbackend_captureParams* echo);

    /** Logs a line at a zvxsoundbackend_messageLevel, from any thread. @param deviceId  May be NULL. */
    void (*message)(void* callbackParam, const char* deviceId, const char* text, int level);
} zvxsoundbackend_globalCallbacks;

typedef void (*zvxsoundbackend_enumCallback)(const zvxsoundbackend_deviceIdAndName* device, void* context);

/** Tells whether the audio system can be used here. @retval ERR_NOTSUPPORTED  It cannot. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_isSupported(void);

/** @return The plug-in's description, never NULL. */
ZVXSOUNDBACKEND_EXPORT const zvxsoundbackend_info* zvxsoundbackend_getInfo(void);

/** Takes the processing lock. No processing callback starts until zvxsoundbackend_unlockDSP(). */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_lockDSP(void* handle);

/** Releases the processing lock. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_unlockDSP(void* handle);

/** Creates an instance, which may call notify and message before this returns.
 *  @param[out] handle  The instance, or NULL on failure.
 *  @param javaVm, context  On Android, the JavaVM* and the jobject given to zvxclient_android_initJni(), or NULL. */
#ifdef ZVXSOUNDBACKEND_ANDROID
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_initialize(void** handle, const zvxsoundbackend_globalCallbacks* callbacks,
                                                      void* javaVm, void* context);
#else
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_initialize(void** handle, const zvxsoundbackend_globalCallbacks* callbacks);
#endif

/** Ends the instance's threads, releases what is still open and frees the instance. NULL is accepted. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_finalize(void* handle);

/** Calls back once for each device of a zvxsoundbackend_deviceType, before it returns. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_enumDevices(void* handle, int8_t deviceType,
                                                       zvxsoundbackend_enumCallback callback, void* context);

/** @param[out] device  Zeroed by the host. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_getDefaultDevice(void* handle, int8_t deviceType,
                                                            zvxsoundbackend_deviceIdAndName* device);

/** Names a code; one that the plug-in does not know is "unknown error".
 *  @param[out] name  A static text, never NULL.
 *  @return The same text. */
ZVXSOUNDBACKEND_EXPORT const char* zvxsoundbackend_getErrorString(int error, const char** name);

/** Opens a device and reports its format. The device does not run yet.
 *  @param contextId  Names this opening in every later call and in every record.
 *  @param[out] bitsPerSample  8 (unsigned), 16, 24 (packed) or 32 (float).
 *  @param[out] channelMask  One speaker bit a channel: both front speakers for stereo, SPEAKER_MONO for mono.
 *  @retval ERR_INVALID_PARAM  A pointer is NULL.
 *  @retval ERR_DEVICE_ALREADY_OPEN  The ID is open in this direction. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_openDevice(void* handle, int8_t deviceType, const char* deviceId,
                                                      uint32_t contextId, int* channels, int* bitsPerSample,
                                                      int* samplesPerSecond, uint32_t* channelMask);

/** Stops a device if it runs and releases it, at once or in the background.
 *  @retval ERR_DEVICE_NOT_OPEN, ERR_INVALID_CONTEXT_ID  There is no such opening. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_closeDevice(void* handle, int8_t deviceType, const char* deviceId,
                                                       uint32_t contextId);

/** Starts the device's processing callbacks, on a thread of the plug-in.
 *  @retval ERR_ALREADY_STARTED  The device runs.
 *  @retval ERR_START  It cannot be started. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_startDevice(void* handle, int8_t deviceType, const char* deviceId,
                                                       uint32_t contextId);

/** Ends the device's processing. A last callback may still run until zvxsoundbackend_closeDevice() and
 *  zvxsoundbackend_waitForClosedDevices() have returned. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_stopDevice(void* handle, int8_t deviceType, const char* deviceId,
                                                      uint32_t contextId);

/** Makes what a playback device plays the echo reference of an open capture device, and reports its format. A
 *  plug-in that offers no echo reference succeeds and leaves the results alone.
 *  @param playbackDeviceId  NULL ends the association.
 *  @param contextId  That of the capture device.
 *  @param[out] echoContextId  Not 0; every echo record of this association carries it. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_associateAECDevice(void* handle, const char* captureDeviceId,
                                                              const char* playbackDeviceId, uint32_t contextId,
                                                              int* channels, int* bitsPerSample, int* samplesPerSecond,
                                                              int* echoContextId);

/** Returns when every device closed so far has been released. */
ZVXSOUNDBACKEND_EXPORT int zvxsoundbackend_waitForClosedDevices(void* handle);

#ifdef __cplusplus
}
#endif

#endif
