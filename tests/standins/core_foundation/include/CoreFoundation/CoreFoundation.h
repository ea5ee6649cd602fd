/* A stand-in: counted objects, UTF-8 strings and the string tables of bundles. */
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef unsigned char Boolean;
typedef int32_t OSStatus;
enum { noErr = 0 };

typedef long CFIndex;
typedef uint32_t CFStringEncoding;
enum { kCFStringEncodingUTF8 = 1 };

typedef const void* CFTypeRef;
typedef const struct Standin_Allocator* CFAllocatorRef;
typedef const struct Standin_String* CFStringRef;
typedef struct Standin_Bundle* CFBundleRef;

#define kCFAllocatorDefault ((CFAllocatorRef)0)

#ifdef __cplusplus
extern "C" {
#endif

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);

/* The caller does not own the bundle. Null if there is none. */
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef fallback, CFStringRef table);

#ifdef __cplusplus
}
#endif
