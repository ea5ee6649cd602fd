#include "soundbackends/alsa/threads.hpp"

#include <pthread.h>
#include <sched.h>

#include <csignal>

namespace com::zentravox::soundbackend::alsa {

void block_sigpipe_on_this_thread() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void make_this_thread_real_time() {
    const sched_param highest{.sched_priority = ::sched_get_priority_max(SCHED_RR)};
    ::pthread_setschedparam(::pthread_self(), SCHED_RR, &highest);
}

} // namespace com::zentravox::soundbackend::alsa
