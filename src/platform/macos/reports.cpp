/*
 * Turns Core Audio status codes into readable messages for the host, and raises the priority of
 * the thread that calls. Failures of the priority calls are reported and leave the thread running
 * as it was.
 */
#include "platform/macos/reports.hpp"

#include <pthread.h>
#include <sched.h>

#include "base/apple/core_foundation.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::audio {
namespace {

std::string description_of(OSStatus status) {
    const CF_Handle<CFErrorRef> error(CFErrorCreate(kCFAllocatorDefault, kCFErrorDomainOSStatus, status, nullptr));
    return error ? to_utf8(CF_Handle<CFStringRef>(CFErrorCopyDescription(error.get())).get()) : "";
}

} // namespace

void log_status(const Host& host, std::string text, OSStatus status, zvxsoundbackend_messageLevel level) {
    // A status of -50 adds ` error: (-50)` and, right behind it, the system's description.
    if (status != noErr) text += concat(" error: (", status, ')', description_of(status));
    host.message(level, text + '\n');
}

void raise_thread_priority(const Host& host) {
    int policy = 0;
    sched_param parameters{};
    if (::pthread_getschedparam(::pthread_self(), &policy, &parameters) != 0) {
        return host.error("pthread_getschedparam failed");
    }
    // The range of priorities depends on the policy, so the policy in force is read first and set
    // again unchanged.
    parameters.sched_priority = ::sched_get_priority_max(policy);
    if (parameters.sched_priority < 0) return host.error("sched_get_priority_max failed");
    if (::pthread_setschedparam(::pthread_self(), policy, &parameters) != 0) host.error("pthread_setschedparam failed");
}

} // namespace com::zentravox::audio
