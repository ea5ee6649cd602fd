/* A stand-in: the client's side of TLS over the caller's own I/O functions. */
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef struct Standin_Tls_Context* SSLContextRef;
typedef const void* SSLConnectionRef;

typedef enum { kSSLClientSide = 1 } SSLProtocolSide;
typedef enum { kSSLStreamType = 0 } SSLConnectionType;
typedef enum { kTLSProtocol12 = 8 } SSLProtocol;

enum {
    errSSLProtocol = -9800,
    errSSLWouldBlock = -9803,
    errSSLClosedGraceful = -9805,
    errSSLClosedAbort = -9806,
    errSSLXCertChainInvalid = -9807,
};

/* They move all `*size` bytes, or say why not and leave the number moved in `*size`. */
typedef OSStatus (*SSLReadFunc)(SSLConnectionRef connection, void* data, size_t* size);
typedef OSStatus (*SSLWriteFunc)(SSLConnectionRef connection, const void* data, size_t* size);

#ifdef __cplusplus
extern "C" {
#endif

SSLContextRef SSLCreateContext(CFAllocatorRef allocator, SSLProtocolSide side, SSLConnectionType type);
OSStatus SSLSetProtocolVersionMin(SSLContextRef context, SSLProtocol version);
OSStatus SSLSetIOFuncs(SSLContextRef context, SSLReadFunc read, SSLWriteFunc write);
OSStatus SSLSetConnection(SSLContextRef context, SSLConnectionRef connection);
OSStatus SSLSetPeerDomainName(SSLContextRef context, const char* name, size_t size);

OSStatus SSLHandshake(SSLContextRef context);
OSStatus SSLRead(SSLContextRef context, void* data, size_t size, size_t* processed);
OSStatus SSLWrite(SSLContextRef context, const void* data, size_t size, size_t* processed);
OSStatus SSLClose(SSLContextRef context);

#ifdef __cplusplus
}
#endif
