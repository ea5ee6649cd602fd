#pragma once

#include <zentravox/properties.h>

#include "base/role.hpp"
#include "common/properties/variables_prototype.hpp"

namespace com::zentravox {

/// The rows of the server's command-line table.
enum Start_Parameter {
    DEFAULT_VOICE_PORT = 2,
    VOICE_IP = 3,
    THREADS_VOICE_UDP = 4,
    YAMLFILE = 6,
    HTTP_PROXY = 7,
    WEBRTC_SERVER_ENABLED = 8,
};

/// @name The six property tables
/// Their names are those of the text protocol and their indices the constants of <zentravox/properties.h>. They are
/// built when the library is loaded, and any thread may read them.
/// @{

/// The server's start parameters. The client's table is one slot without a row.
const VariablesPrototype& registeredCommandLineVariables(Role role);
const VariablesPrototype& registeredServerInstanceVariables();
const VariablesPrototype& registeredVirtualServerVariables();
const VariablesPrototype& registeredChannelVariables();
const VariablesPrototype& registeredClientVariables();

/// The roles differ in the flags of `connection_connected_time`, so their records cannot be combined.
const VariablesPrototype& registeredConnectionVariables(Role role);
/// @}

/// Whether this machine can open an IPv6 socket. It is tried once.
bool is_ipv6_available();

/// The wildcard addresses of this machine: "0.0.0.0, ::", or "0.0.0.0" where there is no IPv6.
const char* default_address_text();

} // namespace com::zentravox
