/*
 * Defines two named log channels shared by the server library's sources.
 */
#pragma once

#include "log/log.hpp"

namespace com::zentravox::server {

inline constexpr Log_Channel export_logger{"ServerLib"};
inline constexpr Log_Channel start_logger{"ServerLibPriv"};

} // namespace com::zentravox::server
