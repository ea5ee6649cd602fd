#include "common/encryption/prng_state.hpp"

#include <array>

#include "common/encryption/critical.hpp"
#include "common/encryption/tomcrypt_setup.hpp"
#include "strings/concat.hpp"

namespace com::zentravox {

Prng_state::Prng_state(const Seeding_Failures& failures, Byte_View carried_over) : prng_state() {
    const auto step = [&](bool succeeded, const char* text) {
        critical_unless(succeeded, failures.channel, concat(failures.prefix, text));
    };

    initialize_tomcrypt();
    step(yarrow_start(this) == CRYPT_OK, failures.start);
    if (!carried_over.empty()) {
        step(yarrow_import(carried_over.data(), carried_over.size(), this) == CRYPT_OK, failures.import);
    }
    std::array<std::uint8_t, 32> entropy;
    step(rng_get_bytes(entropy.data(), entropy.size(), nullptr) == entropy.size(), failures.read_entropy);
    step(yarrow_add_entropy(entropy.data(), entropy.size(), this) == CRYPT_OK, failures.add_entropy);
    step(yarrow_ready(this) == CRYPT_OK, failures.ready);
    zeromem(entropy.data(), entropy.size());
}

Prng_state::~Prng_state() {
    yarrow_done(this);
    zeromem(&yarrow, sizeof yarrow);
}

} // namespace com::zentravox
