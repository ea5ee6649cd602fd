/* A stand-in: an engine that makes output mixes, players and recorders.
 * An interface is a pointer to a pointer to a table of functions, each of which takes the interface first. */
#pragma once

#include <stdint.h>

typedef uint32_t SLuint32;
typedef int32_t SLint32;
typedef SLuint32 SLboolean;
typedef SLuint32 SLresult;
typedef unsigned char SLchar;

#define SL_BOOLEAN_FALSE ((SLboolean)0)
#define SL_BOOLEAN_TRUE ((SLboolean)1)
#define SL_RESULT_SUCCESS ((SLresult)0)

/* Interfaces are named by text here. Equal literals need not share an address, so IDs have to be
   compared by their characters. */
typedef const char* SLInterfaceID;
#define SL_IID_ENGINE "engine"
#define SL_IID_PLAY "play"
#define SL_IID_RECORD "record"
#define SL_IID_VOLUME "volume"
#define SL_IID_BUFFERQUEUE "queue"

/* Unrelated constants share one run from 1 to 11, so a state or type put in the wrong field
   differs from the right one. The last is 16 because it is also the number of bits.
   SL_SPEAKER_FRONT_CENTER is 10, not a single bit, so it cannot be combined into a channel mask. */
enum {
    SL_PLAYSTATE_STOPPED = 1,
    SL_PLAYSTATE_PLAYING,
    SL_RECORDSTATE_STOPPED,
    SL_RECORDSTATE_RECORDING,
    SL_DATALOCATOR_IODEVICE,
    SL_DATALOCATOR_OUTPUTMIX,
    SL_IODEVICE_AUDIOINPUT,
    SL_DEFAULTDEVICEID_AUDIOINPUT,
    SL_DATAFORMAT_PCM,
    SL_SPEAKER_FRONT_CENTER,
    SL_BYTEORDER_LITTLEENDIAN,
    SL_PCMSAMPLEFORMAT_FIXED_16 = 16
};

/* The double pointer sets the form of a call: (*player)->Realize(player, SL_BOOLEAN_FALSE). */
typedef const struct SLObjectItf_* const* SLObjectItf;
typedef const struct SLEngineItf_* const* SLEngineItf;
typedef const struct SLPlayItf_* const* SLPlayItf;
typedef const struct SLRecordItf_* const* SLRecordItf;
typedef const struct SLVolumeItf_* const* SLVolumeItf;
/* Declared but not defined, so options can only be passed on by pointer. */
typedef struct SLEngineOption_ SLEngineOption;

typedef struct SLDataLocator_IODevice {
    SLuint32 locatorType;
    SLuint32 deviceType;
    SLuint32 deviceID;
    SLObjectItf device;
} SLDataLocator_IODevice;

typedef struct SLDataLocator_OutputMix {
    SLuint32 locatorType;
    SLObjectItf outputMix;
} SLDataLocator_OutputMix;

/* A rate of 48 kHz is written as 48000000. For 16-bit samples without padding, bitsPerSample and
   containerSize are both 16. */
typedef struct SLDataFormat_PCM {
    SLuint32 formatType;
    SLuint32 numChannels;
    SLuint32 samplesPerSec; /* In millihertz. */
    SLuint32 bitsPerSample;
    SLuint32 containerSize;
    SLuint32 channelMask;
    SLuint32 endianness;
} SLDataFormat_PCM;

/* Both pointers are untyped. Each locator and format begins with its type, by which a reader can
   tell what it has been given. */
typedef struct SLDataSource {
    void* pLocator;
    void* pFormat;
} SLDataSource, SLDataSink;

/* An object has to be realized before its interfaces are fetched. GetInterface writes through its
   last argument, which is the address of the caller's interface variable. Interfaces end with
   their object, so none may be used after Destroy. */
struct SLObjectItf_ {
    SLresult (*Realize)(SLObjectItf self, SLboolean asynchronous);
    SLresult (*GetInterface)(SLObjectItf self, SLInterfaceID id, void* interface);
    /* It waits for a callback in progress. */
    void (*Destroy)(SLObjectItf self);
};

struct SLEngineItf_ {
    /* The IDs and the required flags are parallel arrays of count entries. The creation functions
       below take them in the same way. */
    SLresult (*CreateOutputMix)(SLEngineItf self, SLObjectItf* mix, SLuint32 count, const SLInterfaceID* ids,
                                const SLboolean* required);
    SLresult (*CreateAudioPlayer)(SLEngineItf self, SLObjectItf* player, SLDataSource* source, SLDataSink* sink,
                                  SLuint32 count, const SLInterfaceID* ids, const SLboolean* required);
    SLresult (*CreateAudioRecorder)(SLEngineItf self, SLObjectItf* recorder, SLDataSource* source, SLDataSink* sink,
                                    SLuint32 count, const SLInterfaceID* ids, const SLboolean* required);
};

struct SLPlayItf_ {
    SLresult (*SetPlayState)(SLPlayItf self, SLuint32 state);
    SLresult (*GetPlayState)(SLPlayItf self, SLuint32* state);
};

struct SLRecordItf_ {
    SLresult (*SetRecordState)(SLRecordItf self, SLuint32 state);
    SLresult (*GetRecordState)(SLRecordItf self, SLuint32* state);
};

#ifdef __cplusplus
/* Without braces, this covers just the one declaration that follows, so a second function would
   need its own. */
extern "C"
#endif
    SLresult
    slCreateEngine(SLObjectItf* engine, SLuint32 option_count, const SLEngineOption* options, SLuint32 count,
                   const SLInterfaceID* ids, const SLboolean* required);
