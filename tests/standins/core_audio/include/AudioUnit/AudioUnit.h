/* A stand-in: the output unit that is bound to one device. Its element 0 plays and its element 1 records. */
#pragma once

#include <CoreAudio/CoreAudioTypes.h>

/* Both handles point to structs that are only declared here, so a caller can hold and pass them
   but not look inside. An instance comes from AudioComponentInstanceNew and goes back to
   AudioComponentInstanceDispose. */
typedef struct Standin_Component* AudioComponent;
typedef struct Standin_Unit* AudioComponentInstance;
typedef AudioComponentInstance AudioUnit;

/* The three names share one enum and get the values 1, 2 and 3, which are not Apple's
   four-character codes. Code has to use the names, not the numbers. */
enum { kAudioUnitType_Output = 1, kAudioUnitSubType_HALOutput, kAudioUnitManufacturer_Apple };

typedef struct AudioComponentDescription {
    UInt32 componentType;
    UInt32 componentSubType;
    UInt32 componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
} AudioComponentDescription;

typedef UInt32 AudioUnitPropertyID;
enum {
    kAudioUnitProperty_StreamFormat = 1,
    kAudioUnitProperty_AudioChannelLayout,
    kAudioUnitProperty_SetRenderCallback,
    kAudioOutputUnitProperty_EnableIO,
    kAudioOutputUnitProperty_CurrentDevice,
    kAudioOutputUnitProperty_SetInputCallback
};

typedef UInt32 AudioUnitScope;
/* Counted from 0. In a unit that does both directions, the program's side of playback is the input
   scope of element 0, and its side of recording is the output scope of element 1. */
enum { kAudioUnitScope_Global, kAudioUnitScope_Input, kAudioUnitScope_Output };

typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitRenderActionFlags;

/* The context is the inputProcRefCon that was registered beside the function, so one function can
   serve several units. */
typedef OSStatus (*AURenderCallback)(void* context, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                     UInt32 bus, UInt32 frames, AudioBufferList* buffers);

/* Passed by address as the data of AudioUnitSetProperty, both for the render callback and for the
   input callback. */
typedef struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
} AURenderCallbackStruct;

/* It tells which property changed but not the new value, which the listener has to read with
   AudioUnitGetProperty. */
typedef void (*AudioUnitPropertyListenerProc)(void* context, AudioUnit unit, AudioUnitPropertyID property,
                                              AudioUnitScope scope, AudioUnitElement element);

#ifdef __cplusplus
extern "C" {
#endif

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription* description);
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance* unit);
/* It waits for the callbacks in progress, as AudioOutputUnitStop does. */
OSStatus AudioComponentInstanceDispose(AudioComponentInstance unit);

OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
/* The size is a pointer here, as it goes both ways, while AudioUnitSetProperty takes it by value. */
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* data, UInt32* size);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size);
OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID property,
                                      AudioUnitPropertyListenerProc listener, void* context);
/* Fetches recorded frames into the caller's buffers. An input callback passes on the flags, time,
   bus and frame count that it was given. */
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time, UInt32 bus,
                         UInt32 frames, AudioBufferList* buffers);
OSStatus AudioOutputUnitStart(AudioUnit unit);
OSStatus AudioOutputUnitStop(AudioUnit unit);

#ifdef __cplusplus
}
#endif
