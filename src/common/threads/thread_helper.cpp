/*
 * Sleeps, names the calling thread and raises its priority; naming also sets a thread-local flag
 * by which the library's own threads are recognised.
 */
#include "common/threads/thread_helper.hpp"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <string>

namespace com::zentravox {
namespace {

constinit thread_local bool is_named = false;

} // namespace

void ThreadHelper::milli_sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ThreadHelper::setThreadName(StringRef name) {
    constexpr std::size_t longest_name = 15;
    // Linux refuses names over 15 bytes instead of cutting them, and the copy supplies the
    // terminating null that a StringRef may lack.
    pthread_setname_np(pthread_self(), std::string(name.substr(0, longest_name)).c_str());
    is_named = true;
}

bool ThreadHelper::is_library_thread() {
    return is_named;
}

bool ThreadHelper::setThreadPriorityCritical() {
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_RR);
    // pthread functions return the error number itself, so 0 means success.
    return pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0;
}

} // namespace com::zentravox
