/*
 * Supplies the random bytes of the backend from a CTR_DRBG that mbedtls seeds from its entropy
 * collector. `Random` passes requests to the generator behind its `Cryptlib`, and failures surface
 * as exceptions.
 */
#include "crypto_backend/cryptlib.hpp"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>

#include <string_view>

#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "crypto_backend/mbedtls/mbedtls_object.hpp"
#include "crypto_backend/random.hpp"

#ifndef MBEDTLS_THREADING_C
#error "One Cryptlib serves many threads, which needs mbedtls built with its threading layer"
#endif

namespace com::zentravox3::voxnative_crypto {
namespace {

/// Sets our generators apart from others seeded from the same source. Not a secret.
constexpr std::string_view personalisation = "Zentravox native crypto backend: CTR_DRBG personalisation data 1";
static_assert(personalisation.size() == 64);

} // namespace

/// A CTR_DRBG with the entropy source that seeds and reseeds it.
class Cryptlib::Impl {
public:
    // Makes a new generator on each call, so every default-constructed `Cryptlib` seeds its own.
    static std::shared_ptr<Impl> get() { return std::make_shared<Impl>(); }

    Impl() {
        check_mbedtls(mbedtls_ctr_drbg_seed(m_generator.get(), mbedtls_entropy_func, m_entropy.get(),
                                            reinterpret_cast<const unsigned char*>(personalisation.data()),
                                            personalisation.size()));
    }

    // mbedtls locks the generator during the call and reseeds it when due. A request above the
    // library's limit for one call throws.
    void generate(std::uint8_t* buffer, std::size_t count) {
        check_mbedtls(mbedtls_ctr_drbg_random(m_generator.get(), buffer, count));
    }

private:
    // Declared before the generator, which keeps a pointer to it for reseeding, and therefore
    // destroyed after it.
    Mbedtls_Object<mbedtls_entropy_context, mbedtls_entropy_init, mbedtls_entropy_free> m_entropy;
    Mbedtls_Object<mbedtls_ctr_drbg_context, mbedtls_ctr_drbg_init, mbedtls_ctr_drbg_free> m_generator;
};

Cryptlib::Cryptlib() : m_impl(Impl::get()) {}

void Random::get_bytes(std::uint8_t* buffer, std::size_t count) {
    // An empty request returns without touching the generator or the buffer.
    if (count != 0) m_cryptlib.impl().generate(buffer, count);
}

} // namespace com::zentravox3::voxnative_crypto
