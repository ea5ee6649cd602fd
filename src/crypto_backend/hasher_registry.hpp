#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "crypto_backend/cryptlib.hpp"
#include "crypto_backend/sha.hpp"

namespace com::zentravox3::voxnative_crypto {

/// The hash that an ASN.1 object identifier names. Throws std::invalid_argument unless it is one of the five `Sha`.
std::unique_ptr<BaseHasher> make_hasher(std::span<const std::uint32_t> object_identifier, const Cryptlib& cryptlib);

} // namespace com::zentravox3::voxnative_crypto
