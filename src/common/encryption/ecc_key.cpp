#include "common/encryption/ecc_key.hpp"

#include <array>

#include "common/encryption/canonical_der.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/prng_state.hpp"
#include "common/encryption/tomcrypt_setup.hpp"

namespace com::zentravox {
namespace {

constexpr int p256_key_size = 32;
constexpr std::size_t max_signature_size = 128;

std::array<std::uint8_t, 32> sha256_of(Byte_View data) {
    hash_state state;
    sha256_init(&state);
    if (!data.empty()) sha256_process(&state, data.data(), data.size());
    std::array<std::uint8_t, 32> digest;
    sha256_done(&state, digest.data());
    return digest;
}

} // namespace

struct Ecc_Key::Impl : ecc_key {};

void Ecc_Key::Release::operator()(Impl* impl) const {
    ecc_free(impl);
    delete impl;
}

/// libtomcrypt frees what it allocated when it fails, so only a filled key may reach `ecc_free`.
template <typename Fill>
Ecc_Key Ecc_Key::filled_by(Fill&& fill) {
    initialize_tomcrypt();
    auto impl = std::make_unique<Impl>();
    Ecc_Key key;
    if (fill(impl.get()) == CRYPT_OK) key.m_impl.reset(impl.release());
    return key;
}

Ecc_Key Ecc_Key::generate(Prng_state& generator) {
    return filled_by(
        [&](ecc_key* key) { return ecc_make_key(&generator, initialize_tomcrypt().yarrow, p256_key_size, key); });
}

Ecc_Key Ecc_Key::from_text(std::string_view text, std::size_t max_size) {
    const Bytes der = canonical_ecc_key(Crypt::decodeBase64(text, max_size).value_or(Bytes()));
    if (der.empty()) return {};
    return filled_by([&](ecc_key* key) { return ecc_import(der.data(), der.size(), key); });
}

Bytes Ecc_Key::exported(Form form, std::size_t max_size) const {
    Bytes der(max_size);
    unsigned long size = der.size();
    const int type = form == Form::key_pair ? PK_PRIVATE : PK_PUBLIC;
    der.resize(m_impl && ecc_export(der.data(), &size, type, m_impl.get()) == CRYPT_OK ? size : 0);
    return der;
}

int Ecc_Key::sign(Byte_View data, Prng_state& generator, Bytes& signature) const {
    signature.clear();
    if (!m_impl) return CRYPT_INVALID_ARG;
    const auto digest = sha256_of(data);
    std::array<std::uint8_t, max_signature_size> der;
    unsigned long size = der.size();
    const int error = ecc_sign_hash(digest.data(), digest.size(), der.data(), &size, &generator,
                                    initialize_tomcrypt().yarrow, m_impl.get());
    if (error == CRYPT_OK) signature = to_bytes(Byte_View(der).first(size));
    return error;
}

bool Ecc_Key::verify(Byte_View data, Byte_View signature) const {
    const Bytes der = canonical_ecc_signature(signature);
    if (!m_impl || der.empty()) return false;
    const auto digest = sha256_of(data);
    int valid = 0;
    const int error = ecc_verify_hash(der.data(), der.size(), digest.data(), digest.size(), &valid, m_impl.get());
    return error == CRYPT_OK && valid == 1;
}

bool Ecc_Key::shared_secret(const Ecc_Key& peer, std::uint8_t* out, unsigned long& length) const {
    if (!m_impl || !peer.m_impl || out == nullptr) return false;
    return ecc_shared_secret(m_impl.get(), peer.m_impl.get(), out, &length) == CRYPT_OK;
}

} // namespace com::zentravox
