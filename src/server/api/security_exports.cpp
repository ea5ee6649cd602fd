/*
 * Makes salts for the host and computes the hashes that they govern. A salt is the Base64 form of
 * an option number, a colon and raw data, written by `zvxserver_createSecuritySalt` and read back
 * by `parse_salt`. The option travels inside the salt, so the salt alone decides which texts a
 * hash covers.
 */
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "common/encryption/crypt.hpp"
#include "crypto_backend/base64.hpp"
#include "server/api/frame.hpp"
#include "server/api/host_memory.hpp"
#include "strings/number.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::api;

namespace {

constexpr int all_salt_options = SECURITY_SALT_SECOND_TEXT | SECURITY_SALT_THIRD_TEXT;

struct Salt {
    unsigned option;
    std::string data;
};

std::optional<Salt> parse_salt(std::string_view text) {
    // Base64 comes in groups of four, padding included. Empty text passes here and fails at the
    // latest for want of a colon.
    if (text.size() % 4 != 0) return std::nullopt;
    const auto bytes = com::zentravox3::voxnative_crypto::Base64::try_decode(text);
    if (!bytes) return std::nullopt;

    const std::string plain(bytes->begin(), bytes->end());
    // Only the first colon separates, so the data may hold more: "3:a:b" gives option 3 and data
    // "a:b".
    const auto colon = plain.find(':');
    if (colon == plain.npos) return std::nullopt;
    const auto option = strings::Number::parse<uint32_t>(plain.substr(0, colon));
    if (!option) return std::nullopt;
    return Salt{*option, plain.substr(colon + 1)};
}

} // namespace

unsigned zvxserver_createSecuritySalt(int option, const void* data, int size, char** result) {
    return standalone(required(option >= 0, option <= all_salt_options, data, size > 0, result), [&] {
        // The explicit size keeps zero bytes in the data. Option 0 with the data "ab" gives
        // "0:ab", encoded as "MDphYg==".
        const std::string plain = concat(option, ':', std::string_view(static_cast<const char*>(data), size));
        return hand_out(Crypt::encodeBase64(bytes_of(plain)), result);
    });
}

unsigned zvxserver_calculateSecurityHash(const char* salt, const char* first, const char* second, const char* third,
                                         char** result) {
    return standalone(required(result), [&] {
        const auto parsed = parse_salt(text_or(salt));
        if (!parsed) return Error::invalid_parameter;
        // A text whose bit is not set counts as empty, whatever the host passed. Its colon stays,
        // so with neither bit set and "x" as the first text the input is the data followed by
        // ":x::".
        const auto covered = [&](SecuritySaltOption bit, const char* text) {
            return text_or(parsed->option & bit ? text : nullptr);
        };
        const std::string input =
            concat(parsed->data, ':', text_or(first), ':', covered(SECURITY_SALT_SECOND_TEXT, second), ':',
                   covered(SECURITY_SALT_THIRD_TEXT, third));
        return hand_out(Crypt::getHashValue(input), result);
    });
}
