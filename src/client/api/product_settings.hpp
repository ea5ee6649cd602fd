#pragma once

/// What one linked client library may have of its own. `zvx_client_library` in CMakeLists.txt writes the definitions.
namespace com::zentravox::client::product_settings {

extern const char* const revocation_url; ///< Empty when no list is to be downloaded.

} // namespace com::zentravox::client::product_settings
