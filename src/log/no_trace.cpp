#include "log/log.hpp"

// Alone in its file, so that the linker leaves it out when a library before this one has the real printer.
void com::zentravox::Log::logTrace() {}
