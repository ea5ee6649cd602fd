#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <zentravox/generic_key.hpp>

#include "base/bytes.hpp"
#include "common/encryption/ed25519/ed25519.hpp"

namespace com::zentravox3::zvxcert {

using ed25519::error_str;
using ed25519::ErrorCode;
using enum ed25519::ErrorCode;

using ed25519::Implicit_Cert_t;
using ed25519::PK_Reconstruction_Data_t;
using ed25519::Private_Key_t;
using ed25519::Public_Key_t;
using ed25519::Seed_t;

constexpr const char* key_type_str(Key_Type type) {
    switch (type) {
        case Key_Type::UNKNOWN: return "UNKNOWN";
        case Key_Type::FULL_ED25519: return "FULL_ED25519";
    }
    return "Unknown key type";
}

using Public_Key = Generic_Key<Public_Key_t>;
using Private_Key = Generic_Key<Private_Key_t>;
using Seed = Generic_Key<Seed_t>;
using Reconstruction_Data = Generic_Key<PK_Reconstruction_Data_t>;

} // namespace com::zentravox3::zvxcert

/// Key bytes are as good as random, so the first eight are the hash.
template <typename T>
struct std::hash<com::zentravox3::zvxcert::Generic_Key<T>> {
    std::size_t operator()(const com::zentravox3::zvxcert::Generic_Key<T>& key) const noexcept {
        return key.is_ed25519() ? com::zentravox::load_little_endian<std::uint64_t>(key.key.data()) : 0;
    }
};
