#pragma once

#include "common/errors/error.hpp"
#include "common/properties/variables.hpp"

// The rules for the properties of a virtual server, at its creation and in an edit.

namespace com::zentravox::server {

/// In seconds. An interval of 0 never reloads the banner.
inline constexpr int shortest_banner_interval = 60;

/// `invalid_parameter` if a property is set that only the server itself writes.
Error checkWritableVirtualServerVariables(const Variables& edit);

/// Checks encodings, lengths and ranges. What is not set passes.
Error validateVirtualServerVariables(const Variables& properties);

/// Cleans the name and the welcome message of control characters, where they are set.
void sanitizeVirtualServerTexts(Variables& properties);

} // namespace com::zentravox::server
