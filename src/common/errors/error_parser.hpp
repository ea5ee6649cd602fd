#pragma once

#include "common/errors/error.hpp"

namespace com::zentravox::Error_Parser {

/// Translates an error code of the certificate library. One without a public counterpart is "currently not possible".
Error certificate_error_code_to_public_error(int certificate_code);

} // namespace com::zentravox::Error_Parser
