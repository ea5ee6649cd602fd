/* A stand-in: the properties of the sound hardware. */
#pragma once

#include <CoreAudio/CoreAudioTypes.h>

typedef UInt32 AudioObjectID;
/* A device is an object like the system itself, so the same three property functions serve both. */
typedef AudioObjectID AudioDeviceID;
/* Unknown is 0 and the system object is 1. Hardware therefore numbers its devices from 2, and no
   device can be taken for either. */
enum { kAudioObjectUnknown, kAudioObjectSystemObject };

typedef UInt32 AudioObjectPropertySelector;
enum {
    kAudioHardwarePropertyDevices = 1,
    kAudioHardwarePropertyDefaultOutputDevice,
    kAudioHardwarePropertyDefaultInputDevice,
    kAudioHardwarePropertyDeviceForUID,
    kAudioObjectPropertyName,
    kAudioDevicePropertyDeviceUID,
    kAudioDevicePropertyStreamConfiguration,
    kAudioDevicePropertyPreferredChannelLayout,
    kAudioDevicePropertyBufferFrameSizeRange,
    kAudioDevicePropertyBufferFrameSize
};

typedef UInt32 AudioObjectPropertyScope;
/* These scopes start at 1 but those of audio units at 0, so the two sets must not be mixed: input
   is 2 here and 1 there. */
enum { kAudioObjectPropertyScopeGlobal = 1, kAudioObjectPropertyScopeInput, kAudioObjectPropertyScopeOutput };
enum { kAudioObjectPropertyElementMain };

typedef struct AudioObjectPropertyAddress {
    AudioObjectPropertySelector mSelector;
    AudioObjectPropertyScope mScope;
    UInt32 mElement;
} AudioObjectPropertyAddress;

#ifdef __cplusplus
extern "C" {
#endif

/* The first step in reading a property of varying length. For the list of devices, a size of 12
   bytes means three IDs of 4 bytes each. */
OSStatus AudioObjectGetPropertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                        UInt32 qualifier_size, const void* qualifier, UInt32* size);
/* The size is the room going in, and what was written coming out. The caller owns a string that it reads. */
OSStatus AudioObjectGetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32* size, void* data);
OSStatus AudioObjectSetPropertyData(AudioObjectID object, const AudioObjectPropertyAddress* address,
                                    UInt32 qualifier_size, const void* qualifier, UInt32 size, const void* data);

#ifdef __cplusplus
}
#endif
