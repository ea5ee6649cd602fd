#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crypto_backend/cryptlib.hpp"

namespace com::zentravox3::voxnative_crypto {

/// An incremental hash of any digest length. Once a value has been taken, `reset` it before feeding it again.
class BaseHasher {
public:
    virtual ~BaseHasher() = default;

    virtual void hash_data(const std::uint8_t* data, std::size_t length) = 0;
    virtual std::vector<std::uint8_t> get_hash_value() = 0;
    virtual void get_hash_value(std::uint8_t* out) = 0;
    virtual void reset() = 0;
};

/// An incremental hash with a digest of `N` bytes.
template <std::size_t N>
class Hasher : public BaseHasher {
public:
    using Digest = std::array<std::uint8_t, N>;

    /// The backend's running digest.
    class Impl {
    public:
        virtual ~Impl() = default;

        virtual void update(const std::uint8_t* data, std::size_t length) = 0;
        virtual Digest finish() = 0;
        virtual void restart() = 0;
    };

    using BaseHasher::get_hash_value;
    virtual void get_hash_value(Digest& out) = 0;
};

/// SHA-1 (160 bits) and SHA-2 (224, 256, 384 and 512 bits). Move-only; used by one thread at a time.
template <std::size_t Bits>
class Sha final : public Hasher<Bits / 8> {
public:
    using Digest = typename Hasher<Bits / 8>::Digest;

    /// The digest of one buffer.
    static Digest hash(const Cryptlib& cryptlib, const std::uint8_t* data, std::size_t length);
    static Digest hash(const Cryptlib& cryptlib, std::span<const std::uint8_t> data) {
        return hash(cryptlib, data.data(), data.size());
    }

    explicit Sha(const Cryptlib& cryptlib);

    void hash_data(const std::uint8_t* data, std::size_t length) override { m_impl->update(data, length); }
    void hash_data(std::span<const std::uint8_t> data) { hash_data(data.data(), data.size()); }

    Digest fin() { return m_impl->finish(); }

    std::vector<std::uint8_t> get_hash_value() override {
        const Digest digest = fin();
        return {digest.begin(), digest.end()};
    }
    void get_hash_value(std::uint8_t* out) override { std::ranges::copy(fin(), out); }
    void get_hash_value(Digest& out) override { out = fin(); }

    void reset() override {
        if (m_impl) m_impl->restart();
    }

private:
    std::unique_ptr<typename Hasher<Bits / 8>::Impl> m_impl;
};

} // namespace com::zentravox3::voxnative_crypto
