#pragma once

#include "standins/core_foundation/control.hpp"

namespace com::zentravox::standin {

/// For failures only: `core_foundation` counts the contexts.
Control& security();

} // namespace com::zentravox::standin
