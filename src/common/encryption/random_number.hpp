#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytes.hpp"
#include "common/encryption/ecc_key.hpp"

namespace com::zentravox {

/// A cryptographic generator (Yarrow), seeded from the system. For one thread at a time.
class RandomNumber {
public:
    using Exported_State = std::array<std::uint8_t, 64>;

    /// Mixes in `state` if it has the length of an `Exported_State`, and ignores it otherwise.
    explicit RandomNumber(const std::uint8_t* state = nullptr, std::size_t length = 0);
    ~RandomNumber();

    void getRandomData(std::uint8_t* buffer, std::size_t length);
    void getRandomData(Byte_Span buffer);

    /// Fresh output that carries this generator's entropy over to a later one.
    Exported_State getExportedState();

    /// A new key pair on P-256.
    Ecc_Key makeEccKey();

    Prng_state& state() { return *m_state; }

private:
    std::unique_ptr<Prng_state> m_state;
};

/// Hands each thread a generator of its own, made on first use and destroyed when the thread ends.
class RandomNumberTSPWrapper {
public:
    static RandomNumber& getRandomNumber();
};

} // namespace com::zentravox
