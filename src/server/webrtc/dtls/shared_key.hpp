#pragma once

#include <mbedtls/pk.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "base/bytes.hpp"
#include "server/webrtc/dtls/tls_library.hpp"

namespace com::zentravox::server::webrtc {

using Private_Key = Mbedtls_Object<mbedtls_pk_context, mbedtls_pk_init, mbedtls_pk_free>;

/// A private RSA key with which several threads may sign at once. mbedtls holds a key's lock for the whole of an
/// operation with it, so this keeps a copy for each operation that may run at a time, and lends them out: one that
/// finds none free waits for one.
class Shared_Rsa_Key {
public:
    /// Throws std::runtime_error with this failure text if the DER is not an RSA key.
    Shared_Rsa_Key(Byte_View key_der, std::size_t copies, Random& random, std::string_view failure);

    /// Makes the key, which must be empty, do its work with this one's copies. This one must outlive it.
    void lend_to(mbedtls_pk_context* key);

private:
    class Loan;

    static int sign(void* self, int (*draw)(void*, unsigned char*, std::size_t), void* drawn, int mode,
                    mbedtls_md_type_t digest, unsigned int digest_size, const unsigned char* digest_bytes,
                    unsigned char* signature);
    static int decrypt(void* self, int mode, std::size_t* size, const unsigned char* input, unsigned char* output,
                       std::size_t largest);
    static std::size_t size(void* self);

    Random& m_random;
    std::deque<Private_Key> m_copies;

    std::mutex m_mutex; ///< Guards what follows.
    std::condition_variable m_returned;
    std::vector<Private_Key*> m_free;
};

} // namespace com::zentravox::server::webrtc
