#pragma once

#include "standins/control.hpp"

namespace com::zentravox::standin {

/// Its objects are cryptors.
Control& common_crypto();

} // namespace com::zentravox::standin
