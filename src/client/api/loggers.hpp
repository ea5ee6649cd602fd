/*
 * Compile-time log channels, inline so that including sources can share them.
 */
#pragma once

#include "log/log.hpp"

namespace com::zentravox::client {

inline constexpr Log_Channel export_logger{"ClientLib"};
inline constexpr Log_Channel library_logger{""};

} // namespace com::zentravox::client
