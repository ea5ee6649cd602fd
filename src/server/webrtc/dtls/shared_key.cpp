#include "server/webrtc/dtls/shared_key.hpp"

#include <mbedtls/rsa.h>

namespace com::zentravox::server::webrtc {

/// One copy, lent for the duration of an operation.
class Shared_Rsa_Key::Loan {
public:
    explicit Loan(Shared_Rsa_Key& key) : m_key(key) {
        std::unique_lock lock(m_key.m_mutex);
        m_key.m_returned.wait(lock, [&] { return !m_key.m_free.empty(); });
        m_copy = m_key.m_free.back();
        m_key.m_free.pop_back();
    }
    ~Loan() {
        {
            const std::lock_guard lock(m_key.m_mutex);
            m_key.m_free.push_back(m_copy);
        }
        m_key.m_returned.notify_one();
    }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    mbedtls_rsa_context* rsa() { return mbedtls_pk_rsa(*m_copy->get()); }

private:
    Shared_Rsa_Key& m_key;
    Private_Key* m_copy = nullptr;
};

Shared_Rsa_Key::Shared_Rsa_Key(Byte_View key_der, std::size_t copies, Random& random, std::string_view failure)
    : m_random(random) {
    for (std::size_t copy = 0; copy < std::max<std::size_t>(copies, 1); ++copy) {
        Private_Key& key = m_copies.emplace_back();
        check_tls(mbedtls_pk_parse_key(key.get(), key_der.data(), key_der.size(), nullptr, 0), failure);
        if (mbedtls_pk_get_type(key.get()) != MBEDTLS_PK_RSA) check_tls(MBEDTLS_ERR_PK_TYPE_MISMATCH, failure);
        m_free.push_back(&key);
    }
}

void Shared_Rsa_Key::lend_to(mbedtls_pk_context* key) {
    check_tls(mbedtls_pk_setup_rsa_alt(key, this, decrypt, sign, size), "failed to share a key");
}

int Shared_Rsa_Key::sign(void* self, int (*draw)(void*, unsigned char*, std::size_t), void* drawn, int mode,
                         mbedtls_md_type_t digest, unsigned int digest_size, const unsigned char* digest_bytes,
                         unsigned char* signature) {
    Loan loan(*static_cast<Shared_Rsa_Key*>(self));
    return mbedtls_rsa_pkcs1_sign(loan.rsa(), draw, drawn, mode, digest, digest_size, digest_bytes, signature);
}

int Shared_Rsa_Key::decrypt(void* self, int mode, std::size_t* size, const unsigned char* input, unsigned char* output,
                            std::size_t largest) {
    auto& key = *static_cast<Shared_Rsa_Key*>(self);
    Loan loan(key);
    return mbedtls_rsa_pkcs1_decrypt(loan.rsa(), draw_random, &key.m_random, mode, size, input, output, largest);
}

std::size_t Shared_Rsa_Key::size(void* self) {
    // Every copy has the same size; reading it needs no loan.
    return mbedtls_rsa_get_len(mbedtls_pk_rsa(*static_cast<Shared_Rsa_Key*>(self)->m_copies.front().get()));
}

} // namespace com::zentravox::server::webrtc
