#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/bytes.hpp"

namespace com::zentravox {

struct Prng_state;

/// An identity's public key or key pair in libtomcrypt, or none. Every operation on an empty key fails.
///
/// To check a peer's proof: `Ecc_Key::from_text(omega).verify(data, signature)`.
class Ecc_Key {
public:
    enum class Form { public_key, key_pair };

    /// The room for the exported forms.
    static constexpr std::size_t max_public_key_size = 128;
    static constexpr std::size_t max_key_pair_size = 192;

    Ecc_Key() = default;

    /// A key pair on P-256.
    static Ecc_Key generate(Prng_state& generator);

    /// Reads the Base64 of an exported key of at most `max_size` bytes. Anything else gives an empty key.
    static Ecc_Key from_text(std::string_view text, std::size_t max_size = max_key_pair_size);

    explicit operator bool() const { return m_impl != nullptr; }

    /// The DER form; empty if there is none or it exceeds `max_size`.
    Bytes exported(Form form, std::size_t max_size) const;

    /// ECDSA over the SHA-256 of `data`, in DER. Answers libtomcrypt's error code, 0 on success.
    int sign(Byte_View data, Prng_state& generator, Bytes& signature) const;

    /// Whether `signature` is what `sign` makes of `data` with this key.
    bool verify(Byte_View data, Byte_View signature) const;

    /// The x-coordinate of the product with the peer's key. `length` is the room on entry, the size on return.
    bool shared_secret(const Ecc_Key& peer, std::uint8_t* out, unsigned long& length) const;

private:
    struct Impl;
    struct Release {
        void operator()(Impl* impl) const;
    };

    template <typename Fill>
    static Ecc_Key filled_by(Fill&& fill);

    std::unique_ptr<Impl, Release> m_impl;
};

} // namespace com::zentravox
