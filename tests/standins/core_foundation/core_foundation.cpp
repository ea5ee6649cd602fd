/*
 * Keeps strings, URLs and errors as reference-counted C++ objects behind the C functions of Core
 * Foundation. The create and copy functions return an object with a count of one, and CFRelease
 * deletes it when the count reaches zero. Bundles are not counted: they are static data, which the
 * control functions fill and the bundle functions look up. Functions that ask the control for a
 * planned failure do so under their own names. The bundle tables have no lock, so they must be
 * filled before other threads read them.
 */
#include <CoreFoundation/CoreFoundation.h>

#include <map>

#include "standins/core_foundation/control.hpp"

using namespace com::zentravox::standin;

struct Standin_String : Foundation_Object {
    explicit Standin_String(std::string utf8) : text(std::move(utf8)) {}
    const std::string text;
};

struct Standin_URL : Foundation_Object {
    explicit Standin_URL(std::string folder) : path(std::move(folder)) {}
    // A whole string object, not just text, so that CFStringGetCString can copy it out. It brings
    // its own count, so each URL holds two counted objects.
    const Standin_String path;
};

struct Standin_Error : Foundation_Object {
    explicit Standin_Error(CFIndex status) : code(status) {}
    const CFIndex code;
};

// Without the counted base, so a bundle must not be given to CFRetain or CFRelease.
struct Standin_Bundle {
    std::string private_frameworks;
    std::map<std::pair<std::string, std::string>, std::string> strings; ///< By table and key.
};

namespace {

// A map keeps its elements in place, so a bundle that was handed out stays valid when others are
// added.
std::map<std::string, Standin_Bundle> bundles;
Standin_Bundle main_bundle;

// The pointer arrives as void, so the cast is right only while Foundation_Object sits at the very
// start of the object.
const Foundation_Object& object_of(CFTypeRef object) {
    return *static_cast<const Foundation_Object*>(object);
}

} // namespace

Control& com::zentravox::standin::core_foundation() {
    static Control control;
    return control;
}

void com::zentravox::standin::add_localized_string(const std::string& bundle, const std::string& table,
                                                   const std::string& key, const std::string& text) {
    bundles[bundle].strings[{table, key}] = text;
}

void com::zentravox::standin::set_private_frameworks_folder(const std::string& folder) {
    main_bundle.private_frameworks = folder;
}

CFTypeRef CFRetain(CFTypeRef object) {
    ++object_of(object).references;
    return object;
}

void CFRelease(CFTypeRef object) {
    // The decrement is atomic, so just one thread sees zero and deletes.
    if (--object_of(object).references == 0) delete &object_of(object);
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding) {
    return core_foundation().planned_failure(__func__) ? nullptr : new Standin_String(text);
}

CFIndex CFStringGetLength(CFStringRef string) {
    // In UTF-16 units: one for each first byte, and two where that begins four.
    CFIndex length = 0;
    // The two bytes C3 A9 give one unit, and the four bytes F0 9F 98 80 give two.
    for (const unsigned char byte : string->text) length += (byte >> 6 != 2) + (byte >= 0xF0);
    return length;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding) {
    // A unit needs at most three bytes, as a pair of units takes four. The terminating zero is not
    // included.
    return 3 * length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding) {
    // The text must leave room for the zero: four bytes need a size of five.
    if (core_foundation().planned_failure(__func__) || std::ssize(string->text) >= size) return false;
    buffer[string->text.copy(buffer, size)] = '\0';
    return true;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFStringRef, CFIndex code, CFDictionaryRef) {
    return new Standin_Error(code);
}

CFStringRef CFErrorCopyDescription(CFErrorRef error) {
    return new Standin_String("Status " + std::to_string(error->code) + '.');
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex size) {
    return CFStringGetCString(&url->path, reinterpret_cast<char*>(buffer), size, kCFStringEncodingUTF8);
}

CFBundleRef CFBundleGetMainBundle() {
    return main_bundle.private_frameworks.empty() ? nullptr : &main_bundle;
}

CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle) {
    return core_foundation().planned_failure(__func__) ? nullptr : new Standin_URL(bundle->private_frameworks);
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
    const auto bundle = bundles.find(identifier->text);
    return bundle == bundles.end() ? nullptr : &bundle->second;
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef fallback, CFStringRef table) {
    const auto entry = bundle->strings.find({table->text, key->text});
    // A new string even for the fallback, so the caller releases the result in either case.
    return new Standin_String(entry == bundle->strings.end() ? fallback->text : entry->second);
}
