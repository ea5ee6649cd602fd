/*
 * Implements the SHA hashes on the three mbedtls digest modules. A family struct gives each module
 * the same set of names, and `Sha_Impl` picks one from the digest length in bits. A context is
 * started on construction, takes any number of updates, and must be restarted after `finish`
 * before it hashes another message.
 */
#include "crypto_backend/sha.hpp"

#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include "crypto_backend/mbedtls/mbedtls_error.hpp"
#include "crypto_backend/mbedtls/mbedtls_object.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

struct Sha1_Family {
    using Context = Mbedtls_Object<mbedtls_sha1_context, mbedtls_sha1_init, mbedtls_sha1_free>;
    static constexpr std::size_t full_size = 20;
    // SHA-1 has no truncated variant; the unused flag gives this function the same shape as the
    // other families' `start`.
    static int start(mbedtls_sha1_context* context, bool /*truncated*/) { return mbedtls_sha1_starts_ret(context); }
    static constexpr auto update = mbedtls_sha1_update_ret;
    static constexpr auto finish = mbedtls_sha1_finish_ret;
};

struct Sha256_Family {
    using Context = Mbedtls_Object<mbedtls_sha256_context, mbedtls_sha256_init, mbedtls_sha256_free>;
    static constexpr std::size_t full_size = 32;
    // The second argument selects SHA-224 instead of SHA-256.
    static constexpr auto start = mbedtls_sha256_starts_ret;
    static constexpr auto update = mbedtls_sha256_update_ret;
    static constexpr auto finish = mbedtls_sha256_finish_ret;
};

struct Sha512_Family {
    using Context = Mbedtls_Object<mbedtls_sha512_context, mbedtls_sha512_init, mbedtls_sha512_free>;
    static constexpr std::size_t full_size = 64;
    // The second argument selects SHA-384 instead of SHA-512.
    static constexpr auto start = mbedtls_sha512_starts_ret;
    static constexpr auto update = mbedtls_sha512_update_ret;
    static constexpr auto finish = mbedtls_sha512_finish_ret;
};

template <std::size_t Bits>
class Sha_Impl final : public Hasher<Bits / 8>::Impl {
public:
    using Digest = typename Hasher<Bits / 8>::Digest;

    Sha_Impl() { restart(); }

    void update(const std::uint8_t* data, std::size_t length) override {
        check_mbedtls(Family::update(m_context.get(), data, length));
    }

    Digest finish() override {
        // mbedtls asks for room for the family's longest digest, also in the truncated variants.
        std::array<std::uint8_t, Family::full_size> full;
        check_mbedtls(Family::finish(m_context.get(), full.data()));
        Digest digest;
        // Keeps the leading bytes: 28 of 32 for SHA-224, 48 of 64 for SHA-384, and all of them for
        // the full-length hashes.
        std::copy_n(full.begin(), digest.size(), digest.begin());
        return digest;
    }

    // The comparison sets the truncation flag: 384 bits are 48 bytes, less than 64, so true; 256
    // bits are 32, not less than 32, so false.
    void restart() override { check_mbedtls(Family::start(m_context.get(), Bits / 8 < Family::full_size)); }

private:
    using Family =
        std::conditional_t<Bits == 160, Sha1_Family, std::conditional_t<Bits <= 256, Sha256_Family, Sha512_Family>>;

    typename Family::Context m_context;
};

} // namespace
} // namespace com::zentravox3::voxnative_crypto

#include "crypto_backend/sha_members.hpp"
