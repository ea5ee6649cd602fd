#pragma once

#include <memory>

namespace com::zentravox3::voxnative_crypto {

/// A handle on the crypto backend. Copies share one implementation object and may be used from any thread.
///
/// The headers of this folder only declare the interface; the backend that the build links (mbedtls/ or its
/// counterpart on another platform) defines it.
class Cryptlib {
public:
    class Impl;

    /// Seeds a new random generator, so prefer copying a handle to making one. Throws std::runtime_error.
    Cryptlib();

    Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace com::zentravox3::voxnative_crypto
