#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.hpp"
#include "base/c_handle.hpp"
#include "common/encryption/certificates/certificate_checker.hpp"
#include "common/encryption/certificates/root_key.hpp"

namespace com::zentravox3::certificates {

/// A chain of certificates as a value, or none. zvxcert.hpp describes the operations.
///
/// Those that write a chain into `out` throw std::logic_error if `out` already holds one.
class Certificate_Chain {
public:
    Certificate_Chain() = default;
    explicit Certificate_Chain(zvxcert::Chain_Handle* adopted) : m_handle(adopted) {}

    /// Reads a serialized chain, and stays unassigned unless `error` comes back as OK.
    Certificate_Chain(const Root_Key& root, const std::uint8_t* data, unsigned length, ErrorCode& error);

    Certificate_Chain(const Certificate_Chain& other);
    Certificate_Chain& operator=(const Certificate_Chain& other) { return *this = other.clone(); }
    Certificate_Chain(Certificate_Chain&&) = default;
    Certificate_Chain& operator=(Certificate_Chain&&) = default;

    static ErrorCode create_from_root_key(const Public_Key& root, Certificate_Chain& out);

    Certificate_Chain clone() const { return *this; }
    bool is_assigned() const { return m_handle != nullptr; }
    void cleanup_key_chain() { m_handle.reset(); }

    ErrorCode serialize(std::uint8_t* out, unsigned& length) const;

    /// The serialized chain. Throws if there is none.
    zentravox::Bytes serialized() const;

    ErrorCode get_certificate_count(unsigned& count) const;
    ErrorCode get_certificate(unsigned index, const Certificate*& certificate) const;
    ErrorCode get_certificate_checker(unsigned index, Certificate_Checker& checker) const;

    /// 0 is the last certificate.
    ErrorCode get_certificate_checker_from_end(unsigned distance, Certificate_Checker& checker) const;

    ErrorCode get_public_keys(const Root_Key& root, std::vector<Public_Key>& keys) const;
    ErrorCode get_public_keys_with_hint(unsigned index, const Public_Key& key_of_index,
                                        std::vector<Public_Key>& keys) const;
    ErrorCode get_last_public_key(const Root_Key& root, Public_Key& key) const;

    /// Issues to a requester, with the caller's seed.
    ErrorCode create_from_this_and_new_cert(const Private_Key& issuer_private, const Public_Key& requester,
                                            const Certificate& request, Certificate_Chain& out, Seed& seed,
                                            Reconstruction_Data& reconstruction) const;

    /// Issues to a requester, with a random seed.
    ErrorCode create_from_this_and_new_cert(const Private_Key& issuer_private, const Public_Key& requester,
                                            const Certificate& request, Certificate_Chain& out,
                                            Reconstruction_Data& reconstruction) const;

    /// Issues to a new key pair.
    ErrorCode create_from_this_and_new_cert(const Private_Key& issuer_private, const Public_Key& issuer_public,
                                            const Certificate& request, Certificate_Chain& out,
                                            Private_Key& new_private, Public_Key& new_public) const;

    ErrorCode calc_private_public_key(const Public_Key& issuer_public, const Private_Key& own_scalar,
                                      const Reconstruction_Data& reconstruction, Private_Key& private_key,
                                      Public_Key& public_key) const;

    /// The check of every operation that is about to write a chain into this object.
    void require_unassigned() const;

private:
    zentravox::C_Handle<zvxcert::Chain_Handle, zvxcert::certificatechain_finalize> m_handle;
};

} // namespace com::zentravox3::certificates
