#pragma once

/// What one linked server library may have of its own. `zvx_server_library` in CMakeLists.txt writes the definitions.
namespace com::zentravox::server::product_settings {

extern const char* const start_parameters; ///< Those that differ from their defaults, in the syntax of a command.
extern const char* const revocation_url;   ///< Empty when no list is to be downloaded.

} // namespace com::zentravox::server::product_settings
