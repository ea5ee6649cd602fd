#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox {

class RandomNumber;

/// The hashing and encoding that identities and the handshake share, and the version texts of the build.
/// Everything may run on any thread, and without a running library.
class Crypt {
public:
    using Sha1_Digest = std::array<std::uint8_t, 20>;

    struct Hex_Result {
        Error error;
        std::string text;
    };

    /// SHA-1.
    static Sha1_Digest getPlainHashValue(Byte_View data);
    static void getPlainHashValue(std::uint8_t* out, const char* data, std::size_t length);

    /// The Base64 of the SHA-1, or an empty text for empty data. Of a public-key text, this is the unique identifier.
    static std::string getHashValue(std::string_view data);
    static std::string getHashValue(const char* data, std::size_t length) { return getHashValue({data, length}); }

    static std::string encodeBase64(Byte_View data);
    static std::string encodeBase64(const std::uint8_t* data, std::size_t length) {
        return encodeBase64({data, length});
    }

    /// Skips characters outside the alphabet. Refuses an empty text, an incomplete group of four, a misplaced "="
    /// and more than `max_size` bytes.
    static std::optional<Bytes> decodeBase64(std::string_view text, std::size_t max_size);

    /// The same into a buffer. A refused text gives 0 and `Error::undefined_error`.
    static std::size_t decodeBase64(const char* text, std::size_t length, std::uint8_t* out, std::size_t out_size,
                                    Error& error);

    static void xorbinary(std::uint8_t* target, const std::uint8_t* source, std::size_t length);

    /// A unique identifier as 40 letters from a to p, or `Error::convert_error`.
    static std::string base64EncodedHashToFileName(std::string_view unique_id, Error& error);

    /// A unique identifier as 40 hexadecimal digits.
    static Hex_Result unique_id_to_hex(std::string_view unique_id);

    /// Whether a text has the form of a unique identifier.
    static bool matches_sha1_base64(std::string_view text);

    /// The one public-key text of a key, however its DER was spelt. A text that is no key comes back unchanged.
    static std::string normalizePublicKey(std::string_view key);

    /// The security level of an identity: the zero bits, counted from each byte's lowest, at the start of the SHA-1
    /// of its public-key text followed by its counter in decimal.
    static unsigned getHashCashQuality(std::string_view public_key, std::uint64_t counter);

    /// Whether the security level reaches `level`, which is capped at 128.
    static bool verifyHashCash(std::string_view public_key, std::uint64_t counter, int level);

    /// The first counter from `start` (at least 1) on that reaches `level`; 2^level tries on average.
    static std::uint64_t getHashCashOffset(std::string_view public_key, std::uint64_t start, int level);

    /// Makes the running search return the counter that it has reached.
    static void abortHashCashCalculation();

    /// 1 to 40 letters, digits and "+".
    static std::string generateRandomPassword(RandomNumber* randomNumber, int length);

    static std::string getVersionString();                  ///< "1.0.0"
    static std::string getFullVersionString();              ///< "1.0.0 [Build: 1767225600]"
    static std::uint64_t getVersionNumber();                ///< 1767225600, a time in seconds since 1970
    static std::string getHumanReadableVersionNumber();     ///< "2026-01-01 00:00:00"
    static std::string getFullHumanReadableVersionNumber(); ///< "1.0.0 (2026-01-01 00:00:00) SDK"
    static std::string getVerboseVersionString();           ///< "Zentravox Server 1.0.0 (2026-01-01 00:00:00) SDK"
    static std::string getVersionPlatform();                ///< "Linux"

    /// The Base64 signature of platform and full version. Only the client has it: link `zvx_client_keys`.
    static std::string getVersionSignString();

    /// Decodes a text that the program stores scrambled, two letters from a to p for each character.
    static std::string unobfuscateString(std::string_view text);
};

} // namespace com::zentravox
