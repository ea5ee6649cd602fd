/* A stand-in: Android's buffer queue, and its settings for players and recorders. */
#pragma once

#include <SLES/OpenSLES.h>

#define SL_IID_ANDROIDSIMPLEBUFFERQUEUE "android queue"
#define SL_IID_ANDROIDCONFIGURATION "configuration"

#define SL_ANDROID_KEY_STREAM_TYPE ((const SLchar*)"androidPlaybackStreamType")
#define SL_ANDROID_KEY_RECORDING_PRESET ((const SLchar*)"androidRecordingPreset")

enum {
    SL_ANDROID_STREAM_VOICE = 0,
    SL_ANDROID_RECORDING_PRESET_VOICE_RECOGNITION = 3,
    SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE = 100
};

typedef struct SLDataLocator_AndroidSimpleBufferQueue {
    SLuint32 locatorType;
    SLuint32 numBuffers;
} SLDataLocator_AndroidSimpleBufferQueue;

typedef const struct SLAndroidSimpleBufferQueueItf_* const* SLAndroidSimpleBufferQueueItf;
typedef const struct SLAndroidConfigurationItf_* const* SLAndroidConfigurationItf;

typedef void (*slAndroidSimpleBufferQueueCallback)(SLAndroidSimpleBufferQueueItf queue, void* context);

struct SLAndroidSimpleBufferQueueItf_ {
    SLresult (*Enqueue)(SLAndroidSimpleBufferQueueItf self, const void* buffer, SLuint32 size);
    SLresult (*Clear)(SLAndroidSimpleBufferQueueItf self);
    SLresult (*RegisterCallback)(SLAndroidSimpleBufferQueueItf self, slAndroidSimpleBufferQueueCallback callback,
                                 void* context);
};

/* The one interface that an object offers before it is realized, and only then does a setting count. */
struct SLAndroidConfigurationItf_ {
    SLresult (*SetConfiguration)(SLAndroidConfigurationItf self, const SLchar* key, const void* value, SLuint32 size);
};
