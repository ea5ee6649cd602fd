/*
 * Keeps what is logged in memory, so that a test can read it back. The formatted call writes its
 * text into a local buffer and passes it to the plain one, which appends the line under the lock;
 * android_log() gives out a copy taken under the same lock.
 */
#include <android/log.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "standins/android_log/control.hpp"

namespace {

std::mutex mutex;
std::vector<std::string> lines;

} // namespace

std::vector<std::string> com::zentravox::standin::android_log() {
    const std::lock_guard lock(mutex);
    return lines;
}

int __android_log_write(int priority, const char* tag, const char* text) {
    const std::lock_guard lock(mutex);
    // The distance from VERBOSE picks the letter: a warning has the value 5, and 5 - 2 = 3 gives
    // "W".
    lines.push_back(std::string("VDIWE").substr(priority - ANDROID_LOG_VERBOSE, 1) + '/' + tag + ": " + text);
    return 1;
}

int __android_log_print(int priority, const char* tag, const char* format, ...) {
    // Longer text is cut to 1023 characters and the terminator.
    std::array<char, 1024> text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    return __android_log_write(priority, tag, text.data());
}
