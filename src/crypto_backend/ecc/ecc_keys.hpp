#pragma once

#include <cstddef>
#include <utility>

#include "crypto_backend/cryptlib.hpp"
#include "crypto_backend/der/der.hpp"

// Keys on the NIST curve whose numbers have `Size` bytes. They never change, so threads may share them.
namespace com::zentravox3::voxnative_crypto {

/// A point. Whether it lies on the curve shows only when it is used.
template <std::size_t Size>
class Ecc_Public_Key {
public:
    using Number = Der_Integer<Size>;

    explicit Ecc_Public_Key(Cryptlib cryptlib, const Number& x = {}, const Number& y = {})
        : m_cryptlib(std::move(cryptlib)), m_x(x), m_y(y) {}
    Ecc_Public_Key(Ecc_Public_Key&&) = default;
    Ecc_Public_Key& operator=(Ecc_Public_Key&&) = default;

    const Cryptlib& cryptlib() const { return m_cryptlib; }
    const Number& get_x() const { return m_x; }
    const Number& get_y() const { return m_y; }

private:
    Cryptlib m_cryptlib;
    Number m_x;
    Number m_y;
};

/// A secret scalar, wiped with the object. Signing and key agreement draw their random bytes from its handle.
template <std::size_t Size>
class Ecc_Private_Key {
public:
    using Number = Der_Integer<Size>;

    explicit Ecc_Private_Key(Cryptlib cryptlib, const Number& d = {}) : m_cryptlib(std::move(cryptlib)), m_d(d) {}
    Ecc_Private_Key(Ecc_Private_Key&&) = default;
    Ecc_Private_Key& operator=(Ecc_Private_Key&&) = default;
    ~Ecc_Private_Key();

    const Cryptlib& cryptlib() const { return m_cryptlib; }
    const Number& get_d() const { return m_d; }

private:
    Cryptlib m_cryptlib;
    Number m_d;
};

using P256_Public_Key = Ecc_Public_Key<32>;
using P256_Private_Key = Ecc_Private_Key<32>;
using P384_Public_Key = Ecc_Public_Key<48>;
using P384_Private_Key = Ecc_Private_Key<48>;

} // namespace com::zentravox3::voxnative_crypto
