/*
 * Converts the two server quotas between bytes and mebibytes for servers below protocol version 8,
 * so the rest of the client can count in mebibytes with any server. Other properties, and newer
 * servers, pass through unchanged.
 */
#include "client/connection/quota_units.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/properties/property_tables.hpp"
#include "strings/number.hpp"

namespace com::zentravox::client {
namespace {

constexpr int first_version_with_mebibytes = 8;
constexpr unsigned mebibyte_shift = 20;
// The highest number of each width means no limit, so the two must be mapped to each other and not
// shifted.
constexpr std::uint64_t unlimited_bytes = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t unlimited_mebibytes = std::numeric_limits<std::uint32_t>::max();

std::string to_mebibytes(const std::string& text) {
    const auto bytes = text == "-1" ? unlimited_bytes : strings::Number::parse<std::uint64_t>(text);
    // Text that is not a number is handed on as it came.
    if (!bytes) return text;
    if (*bytes == unlimited_bytes) return std::to_string(unlimited_mebibytes);
    // Rounds down: 5242880 bytes give 5, and 1048575 give 0. The cap of 4294967294 keeps a huge
    // but finite quota from reading as unlimited.
    return std::to_string(std::min(*bytes >> mebibyte_shift, unlimited_mebibytes - 1));
}

std::string to_bytes(const std::string& text) {
    const auto mebibytes = strings::Number::parse<std::uint64_t>(text);
    if (!mebibytes) return text;
    // 5 becomes 5242880, while 4294967295 becomes 18446744073709551615.
    return std::to_string(*mebibytes == unlimited_mebibytes ? unlimited_bytes : *mebibytes << mebibyte_shift);
}

Variables::Transform legacy_quota_transform(int protocol_version, std::string (*convert)(const std::string&)) {
    // The version is checked once, when the transform is made, and not for each property.
    if (protocol_version >= first_version_with_mebibytes) return Variables::identity_transform;
    return [convert](std::string_view name, const std::string& value) {
        const auto index = registeredVirtualServerVariables().getVariableIndex(name);
        const bool is_quota = index == VIRTUALSERVER_DOWNLOAD_QUOTA || index == VIRTUALSERVER_UPLOAD_QUOTA;
        return std::pair(std::string(name), is_quota ? convert(value) : value);
    };
}

} // namespace

Variables::Transform incoming_server_transform(int protocol_version) {
    return legacy_quota_transform(protocol_version, to_mebibytes);
}

Variables::Transform outgoing_server_transform(int protocol_version) {
    return legacy_quota_transform(protocol_version, to_bytes);
}

} // namespace com::zentravox::client
