#include "crypto_backend/sha.hpp"

#include <CommonCrypto/CommonDigest.h>

#include <limits>

namespace com::zentravox3::voxnative_crypto {
namespace {

template <class State, auto start_function, auto update_function, auto finish_function>
struct Calls {
    using Context = State;
    static constexpr auto start = start_function;
    static constexpr auto update = update_function;
    static constexpr auto finish = finish_function;
};

template <std::size_t Bits>
struct Algorithm;

// clang-format off
template <> struct Algorithm<160> : Calls<CC_SHA1_CTX, CC_SHA1_Init, CC_SHA1_Update, CC_SHA1_Final> {};
template <> struct Algorithm<224> : Calls<CC_SHA256_CTX, CC_SHA224_Init, CC_SHA224_Update, CC_SHA224_Final> {};
template <> struct Algorithm<256> : Calls<CC_SHA256_CTX, CC_SHA256_Init, CC_SHA256_Update, CC_SHA256_Final> {};
template <> struct Algorithm<384> : Calls<CC_SHA512_CTX, CC_SHA384_Init, CC_SHA384_Update, CC_SHA384_Final> {};
template <> struct Algorithm<512> : Calls<CC_SHA512_CTX, CC_SHA512_Init, CC_SHA512_Update, CC_SHA512_Final> {};
// clang-format on

template <std::size_t Bits>
class Sha_Impl final : public Hasher<Bits / 8>::Impl {
public:
    using Digest = typename Hasher<Bits / 8>::Digest;

    Sha_Impl() { restart(); }

    void update(const std::uint8_t* data, std::size_t length) override {
        for (std::span rest(data, length); !rest.empty();) {
            const std::size_t piece = std::min<std::size_t>(rest.size(), std::numeric_limits<CC_LONG>::max());
            Algorithm<Bits>::update(&m_context, rest.data(), static_cast<CC_LONG>(piece));
            rest = rest.subspan(piece);
        }
    }

    Digest finish() override {
        Digest digest;
        Algorithm<Bits>::finish(digest.data(), &m_context);
        return digest;
    }

    void restart() override { Algorithm<Bits>::start(&m_context); }

private:
    typename Algorithm<Bits>::Context m_context;
};

} // namespace
} // namespace com::zentravox3::voxnative_crypto

#include "crypto_backend/sha_members.hpp"
