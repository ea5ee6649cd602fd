#pragma once

#include "server/net/datagram_filter.hpp"

namespace com::zentravox::server::webrtc {

/// Makes the web-client server of each socket that belongs to a `VirtualServerBase`.
///
/// The SCTP and SRTP libraries start with the first such server, and end when the factory and all servers are gone.
/// A process has one factory at a time.
net::Datagram_Filter_Factory make_server_factory();

} // namespace com::zentravox::server::webrtc
