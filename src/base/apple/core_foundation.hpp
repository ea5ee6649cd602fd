#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "base/c_handle.hpp"

namespace com::zentravox {

/// Owns one reference to a Core Foundation object: `CF_Handle<CFStringRef>`.
template <class Reference>
using CF_Handle = C_Handle<std::remove_pointer_t<Reference>, CFRelease>;

inline CF_Handle<CFStringRef> make_cf_string(const std::string& utf8) {
    return CF_Handle<CFStringRef>(CFStringCreateWithCString(kCFAllocatorDefault, utf8.c_str(), kCFStringEncodingUTF8));
}

/// Empty for null, and for a string that does not convert.
inline std::string to_utf8(CFStringRef string) {
    if (!string) return {};
    const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::string text(room, '\0');
    text.resize(CFStringGetCString(string, text.data(), room, kCFStringEncodingUTF8) ? std::strlen(text.c_str()) : 0);
    return text;
}

} // namespace com::zentravox
