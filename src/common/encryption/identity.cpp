#include "common/encryption/identity.hpp"

#include <algorithm>
#include <system_error>

#include "common/encryption/crypt.hpp"
#include "common/encryption/keys/shared_keys.hpp"
#include "log/log.hpp"
#include "strings/number.hpp"

namespace com::zentravox {
namespace {

constexpr char separator = 'V';
constexpr std::size_t head_size = sizeof(Crypt::Sha1_Digest);
constexpr std::size_t max_keyed_size = 100;
constexpr std::size_t max_scrambled_size = 2048;

Byte_View up_to_first_zero(Byte_View bytes) {
    return {bytes.begin(), std::ranges::find(bytes, 0)};
}

// Each of the two steps is its own inverse. Both need more bytes than the head has.

void apply_scramble_key(Bytes& bytes) {
    Crypt::xorbinary(bytes.data(), bytes_of(keys::identity_scramble).data(),
                     std::min(bytes.size() - 1, max_keyed_size));
}

void mask_head_with_rest(Bytes& bytes) {
    const auto digest = Crypt::getPlainHashValue(up_to_first_zero(Byte_View(bytes).subspan(head_size)));
    Crypt::xorbinary(bytes.data(), digest.data(), head_size);
}

} // namespace

std::string createIdentityString(std::string_view keyPair, std::uint64_t counter) {
    ZVX_ASSERT(keyPair.size() > 30);
    Bytes bytes = to_bytes(bytes_of(keyPair));
    apply_scramble_key(bytes);
    mask_head_with_rest(bytes);
    return std::to_string(counter) + separator + Crypt::encodeBase64(bytes);
}

bool isValidIdentity(std::string_view identity, std::uint64_t& counter, std::unique_ptr<KeyManager>& key_pair) {
    const std::size_t position = identity.find(separator);
    if (position == std::string_view::npos) return false;
    std::error_code number_error;
    const std::uint64_t number = strings::Number::uint64FromString(identity.substr(0, position), number_error);
    if (number_error) return false;
    counter = number;

    auto bytes = Crypt::decodeBase64(identity.substr(position + 1), max_scrambled_size);
    if (!bytes || bytes->size() <= head_size) return false;
    mask_head_with_rest(*bytes);
    apply_scramble_key(*bytes);

    Error error;
    auto loaded = std::make_unique<KeyManager>(text_of(up_to_first_zero(*bytes)), error);
    if (error) return false;
    key_pair = std::move(loaded);
    return true;
}

} // namespace com::zentravox
