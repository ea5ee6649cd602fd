#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/bytes.hpp"
#include "common/encryption/ecc_key.hpp"
#include "common/encryption/random_number.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox {

/// The key pair of a client's or a virtual server's identity. `Ecc_Key::verify` checks what it signs.
class KeyManager {
public:
    /// Makes a new key pair.
    explicit KeyManager(RandomNumber& generator);

    /// Loads what `getKeyPair` gave. After `Error::invalid_parameter` the object holds no key.
    KeyManager(std::string_view key_pair, Error& error);

    ~KeyManager();

    std::string getPublicKey() const { return m_public_key; }
    std::string getKeyPair() const { return m_key_pair; }

    /// ECDH with another identity: 32 bytes. `length` is the room in `out` on entry, the size on return.
    Error getSharedSecret(std::string_view other_public_key, std::uint8_t* out, unsigned long& length) const;

    /// ECDSA over the SHA-256 of the data, in DER; empty on failure, as when only a public key was loaded.
    /// This form draws from a generator of its own, under a lock, so threads may share the object.
    Bytes sign(const std::uint8_t* data, std::size_t length);
    Bytes sign(const std::uint8_t* data, std::size_t length, RandomNumber& generator) const;
    Bytes sign(const std::uint8_t* data, std::size_t length, Prng_state& generator) const;

private:
    bool generatePublicKeyString();
    bool generateKeyPairString();
    void init_prng();

    Ecc_Key m_key;
    std::string m_public_key;
    std::string m_key_pair;

    std::mutex m_signing_mutex;
    std::unique_ptr<Prng_state> m_generator;
};

} // namespace com::zentravox
