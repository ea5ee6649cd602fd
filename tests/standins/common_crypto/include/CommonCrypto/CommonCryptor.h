/* A stand-in: cryptors for AES-256. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* Callers see only a pointer to an incomplete type. The members are defined in common_crypto.cpp,
   where they can be C++ objects. */
typedef struct Standin_Cryptor* CCCryptorRef;
typedef int32_t CCCryptorStatus;
typedef uint32_t CCOperation, CCMode, CCAlgorithm, CCPadding, CCModeOptions;

enum { kCCSuccess = 0, kCCParamError = -4300, kCCBufferTooSmall = -4301, kCCDecodeError = -4304 };
enum { kCCEncrypt, kCCDecrypt };
/* ECB and CBC, the two modes that can be padded, have the lowest values, and common_crypto.cpp
   relies on that when it compares a mode with kCCModeCBC. */
enum { kCCModeECB = 1, kCCModeCBC = 2, kCCModeCTR = 4, kCCModeOFB = 7, kCCModeCFB8 = 10 };
enum { kCCModeOptionCTR_BE = 2 };
enum { kCCAlgorithmAES };
enum { ccNoPadding, ccPKCS7Padding };

#ifdef __cplusplus
extern "C" {
#endif

/* On success the caller owns the cryptor and has to pass it to CCCryptorRelease. */
CCCryptorStatus CCCryptorCreateWithMode(CCOperation operation, CCMode mode, CCAlgorithm algorithm, CCPadding padding,
                                        const void* iv, const void* key, size_t key_size, const void* tweak,
                                        size_t tweak_size, int rounds, CCModeOptions options, CCCryptorRef* cryptor);
/* The count of bytes moved is set only on success. */
CCCryptorStatus CCCryptorUpdate(CCCryptorRef cryptor, const void* in, size_t size, void* out, size_t room,
                                size_t* moved);
CCCryptorStatus CCCryptorFinal(CCCryptorRef cryptor, void* out, size_t room, size_t* moved);
/* With `final` set, the answer covers the padding too. */
size_t CCCryptorGetOutputLength(CCCryptorRef cryptor, size_t size, bool final);
CCCryptorStatus CCCryptorRelease(CCCryptorRef cryptor);

#ifdef __cplusplus
}
#endif
