#pragma once

#include <cstdint>

namespace com::zentravox {

/// Names one voice stream of a connection: the client's ID, negated while the client whispers.
using Talker_Key = std::int32_t;

/// The own voice, played back in a local test.
inline constexpr Talker_Key own_voice_key = 0;

constexpr Talker_Key talker_key(std::uint16_t client_id, bool whisper) {
    return whisper ? -client_id : client_id;
}

constexpr std::uint16_t client_of(Talker_Key key) {
    return static_cast<std::uint16_t>(key < 0 ? -key : key);
}

constexpr bool is_whisper(Talker_Key key) {
    return key < 0;
}

} // namespace com::zentravox
