/* A stand-in: counted objects, UTF-8 strings, errors, and the string tables and folders of bundles. */
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef int32_t OSStatus;
enum { noErr = 0 };

typedef long CFIndex;
typedef uint32_t CFStringEncoding;
enum { kCFStringEncodingUTF8 = 1 };

/* The other references convert to this one without a cast, so CFRetain and CFRelease take them
   all. In C++ the way back needs a cast. */
typedef const void* CFTypeRef;
typedef const struct Standin_Allocator* CFAllocatorRef;
typedef const struct Standin_String* CFStringRef;
typedef struct Standin_Bundle* CFBundleRef;
typedef const struct Standin_Dictionary* CFDictionaryRef;
typedef struct Standin_Error* CFErrorRef;
typedef const struct Standin_URL* CFURLRef;

/* Both are null, which is enough here because the functions that take an allocator or a domain
   ignore it. */
#define kCFAllocatorDefault ((CFAllocatorRef)0)
#define kCFErrorDomainOSStatus ((CFStringRef)0)

#ifdef __cplusplus
extern "C" {
#endif

/* It returns its argument, so that a reference can be taken and stored in one expression. Each
   call needs its own CFRelease. */
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

/* The name tells who owns the result: what a function with Create or Copy in its name returns is
   the caller's to release. */
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
/* The terminating zero comes on top, so a buffer for CFStringGetCString needs one byte more than
   this. */
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);

CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code, CFDictionaryRef user_info);
CFStringRef CFErrorCopyDescription(CFErrorRef error);

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean absolute, UInt8* buffer, CFIndex size);

/* The caller does not own the bundle. Null if there is none. */
CFBundleRef CFBundleGetMainBundle(void);
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef fallback, CFStringRef table);

#ifdef __cplusplus
}
#endif
