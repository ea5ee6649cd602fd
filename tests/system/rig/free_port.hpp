#pragma once

namespace com::zentravox::test {

/// A UDP port that was free a moment ago.
unsigned free_udp_port();

} // namespace com::zentravox::test
