/** @file
 *  Speaker positions.
 *
 *  A speaker mask has one bit for each channel of a stream, and the channels of a frame follow the bits in ascending
 *  order. Bits 0 to 17 are those of the extensible wave format, whose names a platform header may already define. */
#ifndef ZENTRAVOX_SPEAKERS_H
#define ZENTRAVOX_SPEAKERS_H

#ifndef SPEAKER_FRONT_LEFT
#define SPEAKER_FRONT_LEFT 0x1
#define SPEAKER_FRONT_RIGHT 0x2
#define SPEAKER_FRONT_CENTER 0x4
#define SPEAKER_LOW_FREQUENCY 0x8
#define SPEAKER_BACK_LEFT 0x10
#define SPEAKER_BACK_RIGHT 0x20
#define SPEAKER_FRONT_LEFT_OF_CENTER 0x40
#define SPEAKER_FRONT_RIGHT_OF_CENTER 0x80
#define SPEAKER_BACK_CENTER 0x100
#define SPEAKER_SIDE_LEFT 0x200
#define SPEAKER_SIDE_RIGHT 0x400
#define SPEAKER_TOP_CENTER 0x800
#define SPEAKER_TOP_FRONT_LEFT 0x1000
#define SPEAKER_TOP_FRONT_CENTER 0x2000
#define SPEAKER_TOP_FRONT_RIGHT 0x4000
#define SPEAKER_TOP_BACK_LEFT 0x8000
#define SPEAKER_TOP_BACK_CENTER 0x10000
#define SPEAKER_TOP_BACK_RIGHT 0x20000
#endif

/** A stereo pair at the listener's ears: headphones. */
#define SPEAKER_EAR_LEFT 0x10000000
#define SPEAKER_EAR_RIGHT 0x20000000

/** The one channel of a mono stream or device. */
#define SPEAKER_MONO 0x40000000

#endif
