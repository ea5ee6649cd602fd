#pragma once

namespace com::zentravox::soundbackend::alsa {

/// Some of ALSA's devices are pipes or sockets, whose breaking must not end the application.
void block_sigpipe_on_this_thread();

/// As far as the process is allowed to.
void make_this_thread_real_time();

} // namespace com::zentravox::soundbackend::alsa
