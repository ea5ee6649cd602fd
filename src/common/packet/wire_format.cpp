#include "common/packet/wire_format.hpp"

#include <array>

namespace com::zentravox {

std::string getPrintableType(Packet_Type type) {
    constexpr std::array<const char*, packet_type_count> names{
        "VOICE", "VOICE_WHISPER", "COMMAND", "COMMAND_LOW", "PING", "PONG", "ACK", "ACK_LOW", "INIT1"};
    return index_of(type) < names.size() ? names[index_of(type)] : "UNKNOWN " + std::to_string(index_of(type));
}

} // namespace com::zentravox
