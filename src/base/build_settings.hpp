#pragma once

#include <cstdint>
#include <string_view>

/// What was chosen when the build was configured (see docs/configuration.md). Each text is zero-terminated.
namespace com::zentravox::build_settings {

extern const std::string_view version; ///< As "1.0.0 [Build: 1767225600]".
extern const std::uint64_t build_number;
extern const std::string_view platform;       ///< As "Linux".
extern const std::string_view revocation_url; ///< Empty when no list is to be downloaded.
extern const std::string_view token_claim_host;
extern const bool web_clients; ///< The default of the start parameter `webrtc_server_enabled`.

} // namespace com::zentravox::build_settings
