#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "common/encryption/certificates/certificate_chain.hpp"

namespace com::zentravox3::certificates {

/// A chain with the key pair of its holder; a peer's comes without the private key.
///
/// The constructors complete a missing public key: from the private key if there is one, else along the chain.
/// The operations that fill `out` throw std::logic_error if it already holds a chain.
class Certificate_Data {
public:
    Certificate_Data() = default;
    Certificate_Data(const Root_Key& root, const std::uint8_t* data, unsigned length, const Private_Key& private_key,
                     const Public_Key& public_key, ErrorCode& error);
    Certificate_Data(const Root_Key& root, zvxcert::Chain_Handle* adopted, const Private_Key& private_key,
                     const Public_Key& public_key);
    Certificate_Data(const Root_Key& root, Certificate_Chain&& chain, const Private_Key& private_key,
                     const Public_Key& public_key);

    /// The authority itself: the root's keys and a chain without certificates.
    static ErrorCode create_from_root_key(const Private_Key& root_private, const Public_Key& root_public,
                                          Certificate_Data& out);

    Certificate_Data clone() const { return *this; }
    bool is_assigned() const { return m_chain.is_assigned(); }

    const Public_Key& get_public_key() const { return m_public_key; }
    const Private_Key& get_private_key() const { return m_private_key; }
    const Certificate_Chain& get_certificate_chain() const { return m_chain; }

    /// The validity window of the last certificate.
    ErrorCode get_valid_time(std::time_t& from, std::time_t& to) const;

    ErrorCode serialize_certificate(std::uint8_t* out, unsigned& length) const {
        return m_chain.serialize(out, length);
    }
    ErrorCode get_certificate_count(unsigned& count) const { return m_chain.get_certificate_count(count); }
    ErrorCode get_certificate(unsigned index, const Certificate*& certificate) const {
        return m_chain.get_certificate(index, certificate);
    }
    ErrorCode get_certificate_checker(unsigned index, Certificate_Checker& checker) const {
        return m_chain.get_certificate_checker(index, checker);
    }
    ErrorCode get_certificate_checker_from_end(unsigned distance, Certificate_Checker& checker) const {
        return m_chain.get_certificate_checker_from_end(distance, checker);
    }
    ErrorCode get_public_keys(const Root_Key& root, std::vector<Public_Key>& keys) const {
        return m_chain.get_public_keys(root, keys);
    }
    ErrorCode get_public_keys_with_hint(unsigned index, const Public_Key& key, std::vector<Public_Key>& keys) const {
        return m_chain.get_public_keys_with_hint(index, key, keys);
    }
    ErrorCode get_last_public_key(const Root_Key& root, Public_Key& key) const {
        return m_chain.get_last_public_key(root, key);
    }

    /// Issues a certificate to somebody who keeps their own scalar to themselves.
    ErrorCode sign_cert(const Public_Key& requester, const Certificate& request, Certificate_Chain& out, Seed& seed,
                        Reconstruction_Data& reconstruction) const;
    ErrorCode sign_cert(const Public_Key& requester, const Certificate& request, Certificate_Chain& out,
                        Reconstruction_Data& reconstruction) const;

    /// The requester's side of `sign_cert`; this object stands for the issuer.
    ErrorCode create_from_other_signed_certificate_chain(const Private_Key& own_scalar,
                                                         const Reconstruction_Data& reconstruction,
                                                         Certificate_Chain&& chain, Certificate_Data& out) const;

    /// Issues a certificate to a new key pair.
    ErrorCode create_from_this_and_new_cert(const Certificate& request, Certificate_Data& out) const;

    /// An ephemeral key that is valid from `now` on; 0 stands for the current time.
    ErrorCode create_ephemeral_certificate(int seconds, Certificate_Data& out, std::time_t now = 0) const;

    /// An ephemeral key whose window is centred on `now` and clipped to the issuer's: the one for a handshake, where
    /// the peer's clock may be behind. EXPIRED if the issuer's window has ended.
    ErrorCode create_ephemeral_certificate_in_range(unsigned seconds, Certificate_Data& out, std::time_t now = 0) const;

private:
    void init(const Root_Key& root);

    Public_Key m_public_key;
    Private_Key m_private_key;
    Certificate_Chain m_chain;
};

} // namespace com::zentravox3::certificates
