#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "common/encryption/certificates/certificate.hpp"

namespace com::zentravox3::certificates {

using zvxcert::Certificate;
using zvxcert::Certificate_Type;

/// Reads one certificate of a chain, and is valid while that chain lives.
class Certificate_Checker {
public:
    Certificate_Checker() = default;
    explicit Certificate_Checker(const Certificate* certificate) : m_certificate(certificate) {}

    void assign(const Certificate* certificate) { m_certificate = certificate; }
    const Certificate* cert() const { return m_certificate; }

    Certificate_Type cert_type() const { return m_certificate->cert_type; }
    std::int64_t valid_from() const { return m_certificate->valid_from; }
    std::int64_t valid_to() const { return m_certificate->valid_to; }

    /// The certificate's point, which is not the holder's public key.
    const zvxcert::Generic_Key<zvxcert::Implicit_Cert_t>& certificate_key() const {
        return m_certificate->certificate_key;
    }

    zvxcert::ErrorCode check_website_address(std::string_view host) const {
        return zvxcert::check_website_url(*m_certificate, host);
    }

    zvxcert::ErrorCode check_time(std::time_t now, std::time_t before, std::time_t after) const {
        return zvxcert::check_time(*m_certificate, now, before, after);
    }

private:
    const Certificate* m_certificate = nullptr;
};

} // namespace com::zentravox3::certificates
