#include "crypto_backend/cryptlib.hpp"

#include <stdlib.h>

#include "crypto_backend/random.hpp"

namespace com::zentravox3::voxnative_crypto {

/// CommonCrypto needs no set-up, and the generator is the system's.
class Cryptlib::Impl {
public:
    static std::shared_ptr<Impl> get() { return std::make_shared<Impl>(); }
};

Cryptlib::Cryptlib() : m_impl(Impl::get()) {}

void Random::get_bytes(std::uint8_t* buffer, std::size_t count) {
    if (count != 0) arc4random_buf(buffer, count);
}

} // namespace com::zentravox3::voxnative_crypto
