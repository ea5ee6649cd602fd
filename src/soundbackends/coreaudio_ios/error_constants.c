/* The codes that the framework exports as data. <zentravox/soundbackend.h> has enumerators of the same names, and so
 * cannot be included. */

#include <stdint.h>

#pragma GCC visibility push(default)
const int32_t ERR_OK = 0;
const int32_t ERR_NOT_IMPLEMENTED = -100;
const int32_t ERR_START = -130;
const int32_t ERR_ALREADY_STARTED = -131;
const int32_t ERR_ALREADY_STOPPED = -136;
const int32_t ERR_COREAUDIO = -200;
#pragma GCC visibility pop
