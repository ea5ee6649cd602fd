#include "common/encryption/certificates/certificate_chain.hpp"

#include <new>
#include <stdexcept>

namespace com::zentravox3::certificates {
namespace {

using zvxcert::Chain_Handle;

/// Hands `out` the chain that `create` makes.
template <typename Create>
ErrorCode create_into(Certificate_Chain& out, Create&& create) {
    out.require_unassigned();
    Chain_Handle* created = nullptr;
    const ErrorCode error = create(&created);
    out = Certificate_Chain(created);
    return error;
}

} // namespace

Certificate_Chain::Certificate_Chain(const Root_Key& root, const std::uint8_t* data, unsigned length,
                                     ErrorCode& error) {
    error = create_into(
        *this, [&](Chain_Handle** chain) { return certificatechain_deserialize(chain, root.handle(), data, length); });
}

Certificate_Chain::Certificate_Chain(const Certificate_Chain& other)
    : m_handle(certificatechain_clone(other.m_handle.get())) {
    if (other.is_assigned() && !is_assigned()) throw std::bad_alloc();
}

void Certificate_Chain::require_unassigned() const {
    if (is_assigned()) throw std::logic_error("newKeyChain is already assigned");
}

ErrorCode Certificate_Chain::create_from_root_key(const Public_Key& root, Certificate_Chain& out) {
    return create_into(out, [&](Chain_Handle** chain) { return certificatechain_create_from_root_key(root, chain); });
}

ErrorCode Certificate_Chain::serialize(std::uint8_t* out, unsigned& length) const {
    return certificatechain_serialize(m_handle.get(), out, length);
}

zentravox::Bytes Certificate_Chain::serialized() const {
    unsigned length = 0;
    serialize(nullptr, length);
    zentravox::Bytes bytes(length);
    if (const auto error = serialize(bytes.data(), length)) throw_error(error);
    return bytes;
}

ErrorCode Certificate_Chain::get_certificate_count(unsigned& count) const {
    return certificatechain_get_certificate_count(m_handle.get(), count);
}

ErrorCode Certificate_Chain::get_certificate(unsigned index, const Certificate*& certificate) const {
    return certificatechain_get_certificate(m_handle.get(), index, certificate);
}

ErrorCode Certificate_Chain::get_certificate_checker(unsigned index, Certificate_Checker& checker) const {
    const Certificate* certificate = nullptr;
    if (const auto error = get_certificate(index, certificate)) return error;
    checker.assign(certificate);
    return ErrorCode::OK;
}

ErrorCode Certificate_Chain::get_certificate_checker_from_end(unsigned distance, Certificate_Checker& checker) const {
    unsigned count = 0;
    if (const auto error = get_certificate_count(count)) return error;
    if (distance >= count) return ErrorCode::INDEX_OUT_OF_RANGE;
    return get_certificate_checker(count - 1 - distance, checker);
}

ErrorCode Certificate_Chain::get_public_keys(const Root_Key& root, std::vector<Public_Key>& keys) const {
    return certificatechain_get_public_keys(m_handle.get(), root.handle(), keys);
}

ErrorCode Certificate_Chain::get_public_keys_with_hint(unsigned index, const Public_Key& key_of_index,
                                                       std::vector<Public_Key>& keys) const {
    return certificatechain_get_public_keys_with_hint(m_handle.get(), index, key_of_index, keys);
}

ErrorCode Certificate_Chain::get_last_public_key(const Root_Key& root, Public_Key& key) const {
    return certificatechain_get_public_key_from_last_in_chain(m_handle.get(), root.handle(), key);
}

ErrorCode Certificate_Chain::create_from_this_and_new_cert(const Private_Key& issuer_private,
                                                           const Public_Key& requester, const Certificate& request,
                                                           Certificate_Chain& out, Seed& seed,
                                                           Reconstruction_Data& reconstruction) const {
    return create_into(out, [&](Chain_Handle** chain) {
        return certificatechain_create_from_other_cert(m_handle.get(), issuer_private, requester, request, chain, seed,
                                                       reconstruction);
    });
}

ErrorCode Certificate_Chain::create_from_this_and_new_cert(const Private_Key& issuer_private,
                                                           const Public_Key& requester, const Certificate& request,
                                                           Certificate_Chain& out,
                                                           Reconstruction_Data& reconstruction) const {
    return create_into(out, [&](Chain_Handle** chain) {
        return certificatechain_create_from_other_cert_seeded(m_handle.get(), issuer_private, requester, request, chain,
                                                              reconstruction);
    });
}

ErrorCode Certificate_Chain::create_from_this_and_new_cert(const Private_Key& issuer_private,
                                                           const Public_Key& issuer_public, const Certificate& request,
                                                           Certificate_Chain& out, Private_Key& new_private,
                                                           Public_Key& new_public) const {
    return create_into(out, [&](Chain_Handle** chain) {
        return certificatechain_create_from_other_cert_seeded_full(m_handle.get(), issuer_private, issuer_public,
                                                                   request, chain, new_private, new_public);
    });
}

ErrorCode Certificate_Chain::calc_private_public_key(const Public_Key& issuer_public, const Private_Key& own_scalar,
                                                     const Reconstruction_Data& reconstruction,
                                                     Private_Key& private_key, Public_Key& public_key) const {
    return certificatechain_calc_private_public_key(m_handle.get(), issuer_public, own_scalar, reconstruction,
                                                    private_key, public_key);
}

} // namespace com::zentravox3::certificates
