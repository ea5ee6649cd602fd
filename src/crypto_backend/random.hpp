#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto_backend/cryptlib.hpp"

namespace com::zentravox3::voxnative_crypto {

/// Cryptographic random bytes from the generator of a `Cryptlib`. Usable from several threads at once.
class Random {
public:
    /// The largest request that every backend serves. Beyond it, mbedtls throws std::runtime_error.
    static constexpr std::size_t max_request = 1024;

    explicit Random(const Cryptlib& cryptlib) : m_cryptlib(cryptlib) {}

    void get_bytes(std::uint8_t* buffer, std::size_t count);

    std::vector<std::uint8_t> get_bytes(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        get_bytes(bytes.data(), count);
        return bytes;
    }

private:
    Cryptlib m_cryptlib;
};

} // namespace com::zentravox3::voxnative_crypto
