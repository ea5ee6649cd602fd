/* A stand-in: the records that describe sound on Apple's systems. */
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef uint32_t UInt32;
typedef double Float64;

typedef struct AudioTimeStamp {
    Float64 mSampleTime;
} AudioTimeStamp;

typedef struct AudioValueRange {
    Float64 mMinimum;
    Float64 mMaximum;
} AudioValueRange;

/* A lookup in one record: the caller points it at the key and at the room for the answer, and owns
   both. Reading a device's ID by its UID works this way. */
typedef struct AudioValueTranslation {
    void* mInputData;
    UInt32 mInputDataSize;
    void* mOutputData;
    UInt32 mOutputDataSize;
} AudioValueTranslation;

typedef struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
} AudioBuffer;

/* A list of n buffers needs the offset of mBuffers plus n times the size of an AudioBuffer, as the
   struct itself has room for just one. With 8-byte pointers, two buffers take 8 + 2 * 16 = 40
   bytes. Interleaved sound uses one buffer for all its channels, and other sound one buffer for
   each. */
typedef struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1]; /* As many as the count says. */
} AudioBufferList;

enum { kAudioFormatLinearPCM = 1 };
/* Bits to be combined: packed signed integers are 4 | 8 = 12, and packed floats are 1 | 8 = 9. */
enum { kAudioFormatFlagIsFloat = 1, kAudioFormatFlagIsSignedInteger = 4, kAudioFormatFlagIsPacked = 8 };

/* The sizes depend on each other and must agree. For interleaved 16-bit stereo PCM, a frame has 2
   * 16 / 8 = 4 bytes, and as a packet holds one frame, it has 4 bytes too. */
typedef struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
} AudioStreamBasicDescription;

typedef UInt32 AudioChannelLabel;
/* The first run counts from 1 to 18 without a gap, so a label inserted there would shift those
   after it. The later groups start at numbers of their own. */
enum {
    kAudioChannelLabel_Left = 1,
    kAudioChannelLabel_Right,
    kAudioChannelLabel_Center,
    kAudioChannelLabel_LFEScreen,
    kAudioChannelLabel_LeftSurround,
    kAudioChannelLabel_RightSurround,
    kAudioChannelLabel_LeftCenter,
    kAudioChannelLabel_RightCenter,
    kAudioChannelLabel_CenterSurround,
    kAudioChannelLabel_LeftSurroundDirect,
    kAudioChannelLabel_RightSurroundDirect,
    kAudioChannelLabel_TopCenterSurround,
    kAudioChannelLabel_VerticalHeightLeft,
    kAudioChannelLabel_VerticalHeightCenter,
    kAudioChannelLabel_VerticalHeightRight,
    kAudioChannelLabel_TopBackLeft,
    kAudioChannelLabel_TopBackCenter,
    kAudioChannelLabel_TopBackRight,
    kAudioChannelLabel_RearSurroundLeft = 33,
    kAudioChannelLabel_RearSurroundRight,
    kAudioChannelLabel_Mono = 42,
    kAudioChannelLabel_CenterSurroundDirect = 44,
    kAudioChannelLabel_HeadphonesLeft = 301,
    kAudioChannelLabel_HeadphonesRight
};

typedef UInt32 AudioChannelLayoutTag;
/* The low 16 bits hold the number of channels and the high bits tell the layouts apart: 121 << 16
   | 6 masked with 0xFFFF gives 6. The first two tags give 0, as their channels are listed in the
   descriptions or the bitmap instead. */
enum {
    kAudioChannelLayoutTag_UseChannelDescriptions = 0,
    kAudioChannelLayoutTag_UseChannelBitmap = 1 << 16,
    kAudioChannelLayoutTag_Mono = 100 << 16 | 1,
    kAudioChannelLayoutTag_Stereo = 101 << 16 | 2,
    kAudioChannelLayoutTag_StereoHeadphones = 102 << 16 | 2,
    kAudioChannelLayoutTag_Binaural = 106 << 16 | 2,
    kAudioChannelLayoutTag_Quadraphonic = 108 << 16 | 4,
    kAudioChannelLayoutTag_Pentagonal = 109 << 16 | 5,
    kAudioChannelLayoutTag_Hexagonal = 110 << 16 | 6,
    kAudioChannelLayoutTag_Octagonal = 111 << 16 | 8,
    kAudioChannelLayoutTag_Cube = 112 << 16 | 8,
    kAudioChannelLayoutTag_MPEG_5_1_A = 121 << 16 | 6,
    kAudioChannelLayoutTag_MPEG_6_1_A = 125 << 16 | 7,
    kAudioChannelLayoutTag_MPEG_7_1_C = 128 << 16 | 8,
    kAudioChannelLayoutTag_AudioUnit_6_0 = 139 << 16 | 6,
    kAudioChannelLayoutTag_AudioUnit_7_0 = 140 << 16 | 7,
    kAudioChannelLayoutTag_AAC_6_0 = 141 << 16 | 6,
    kAudioChannelLayoutTag_AudioUnit_7_0_Front = 148 << 16 | 7
};

typedef struct AudioChannelDescription {
    AudioChannelLabel mChannelLabel;
} AudioChannelDescription;

/* The tag decides which of the other members counts. */
typedef struct AudioChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    UInt32 mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    AudioChannelDescription mChannelDescriptions[1]; /* As many as the count says. */
} AudioChannelLayout;
