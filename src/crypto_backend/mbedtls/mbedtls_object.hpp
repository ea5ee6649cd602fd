#pragma once

namespace com::zentravox3::voxnative_crypto {

/// Owns one mbedtls structure from its init call to its free call, which also wipes it.
/// Several of these structures point into themselves, so the owner never moves.
template <typename T, void (*Init)(T*), void (*Free)(T*)>
class Mbedtls_Object {
public:
    Mbedtls_Object() { Init(&m_object); }
    ~Mbedtls_Object() { Free(&m_object); }
    Mbedtls_Object(const Mbedtls_Object&) = delete;
    Mbedtls_Object& operator=(const Mbedtls_Object&) = delete;

    T* get() { return &m_object; }
    const T* get() const { return &m_object; }
    T* operator->() { return &m_object; }

private:
    T m_object;
};

} // namespace com::zentravox3::voxnative_crypto
