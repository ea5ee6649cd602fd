/* A stand-in: SHA-1 and SHA-2. */
#pragma once

#include <stdint.h>

typedef uint32_t CC_LONG;

/* The state takes 32 * 8 = 256 bytes of the caller's memory. */
#define STANDIN_CONTEXT(name) \
    typedef struct {          \
        uint64_t state[32];   \
    } CC_##name##_CTX;

/* The name and the context are separate because two digests may share one context. */
#define STANDIN_DIGEST(name, context)                                                  \
    int CC_##name##_Init(CC_##context##_CTX* state);                                   \
    int CC_##name##_Update(CC_##context##_CTX* state, const void* data, CC_LONG size); \
    int CC_##name##_Final(unsigned char* digest, CC_##context##_CTX* state);

#ifdef __cplusplus
extern "C" {
#endif

/* Both macros are undefined again at the end, which leaves common_crypto.cpp free to define a
   STANDIN_DIGEST of its own. */
STANDIN_CONTEXT(SHA1)
STANDIN_CONTEXT(SHA256)
STANDIN_CONTEXT(SHA512)

STANDIN_DIGEST(SHA1, SHA1)
STANDIN_DIGEST(SHA224, SHA256)
STANDIN_DIGEST(SHA256, SHA256)
STANDIN_DIGEST(SHA384, SHA512)
STANDIN_DIGEST(SHA512, SHA512)

#ifdef __cplusplus
}
#endif

#undef STANDIN_CONTEXT
#undef STANDIN_DIGEST
