#pragma once

#include "base/bytes.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"

namespace com::zentravox {

/// The critical records for the steps of seeding a generator.
struct Seeding_Failures {
    const char* channel;
    const char* prefix = ""; ///< Stands before each text.
    const char* start;
    const char* import = "";
    const char* read_entropy;
    const char* add_entropy;
    const char* ready;
};

/// A Yarrow generator of libtomcrypt, seeded from the system. It points into itself and so never moves.
struct Prng_state : prng_state {
    /// `carried_over` is an earlier generator's export, or empty.
    explicit Prng_state(const Seeding_Failures& failures, Byte_View carried_over = {});
    ~Prng_state();
    Prng_state(const Prng_state&) = delete;
    Prng_state& operator=(const Prng_state&) = delete;
};

} // namespace com::zentravox
