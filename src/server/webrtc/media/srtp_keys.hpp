#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.hpp"

namespace com::zentravox::server::webrtc {

/// Numbered as in DTLS and in libsrtp.
enum class Srtp_Profile : std::uint16_t { SRTP_AES128_CM_HMAC_SHA1_80 = 1, SRTP_AES128_CM_HMAC_SHA1_32 = 2 };

/// What a DTLS handshake yields for SRTP (RFC 5764).
struct Srtp_Keys {
    static constexpr std::size_t key_size = 16;
    static constexpr std::size_t salt_size = 14;

    using Material = std::array<std::uint8_t, key_size + salt_size>;
    using Exported = std::array<std::uint8_t, 2 * sizeof(Material)>;

    Srtp_Profile profile;
    Material client{};
    Material server{};

    /// The exporter gives both keys first, and then both salts.
    static Srtp_Keys split(Srtp_Profile profile, const Exported& exported) {
        Srtp_Keys keys{profile};
        Byte_Reader reader(exported);
        for (Material* side : {&keys.client, &keys.server}) std::ranges::copy(reader.take(key_size), side->begin());
        for (Material* side : {&keys.client, &keys.server})
            std::ranges::copy(reader.take(salt_size), side->begin() + key_size);
        return keys;
    }
};

} // namespace com::zentravox::server::webrtc
