#include "common/encryption/certificates/certificate_data.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox3::certificates {
namespace {

std::time_t given_or_current(std::time_t now) {
    return now != 0 ? now : std::time(nullptr);
}

Certificate ephemeral_request(std::time_t from, std::time_t to) {
    return {.cert_type = Certificate_Type::EPHEMERAL_KEY, .valid_from = from, .valid_to = to};
}

} // namespace

Certificate_Data::Certificate_Data(const Root_Key& root, const std::uint8_t* data, unsigned length,
                                   const Private_Key& private_key, const Public_Key& public_key, ErrorCode& error)
    : m_public_key(public_key), m_private_key(private_key), m_chain(root, data, length, error) {
    if (!error) init(root);
}

Certificate_Data::Certificate_Data(const Root_Key& root, zvxcert::Chain_Handle* adopted, const Private_Key& private_key,
                                   const Public_Key& public_key)
    : Certificate_Data(root, Certificate_Chain(adopted), private_key, public_key) {}

Certificate_Data::Certificate_Data(const Root_Key& root, Certificate_Chain&& chain, const Private_Key& private_key,
                                   const Public_Key& public_key)
    : m_public_key(public_key), m_private_key(private_key), m_chain(std::move(chain)) {
    init(root);
}

void Certificate_Data::init(const Root_Key& root) {
    if (m_public_key.is_assigned()) return;
    if (m_private_key.is_ed25519()) {
        m_public_key = Ed25519::create_public_from_private_key(m_private_key);
    } else {
        // A chain that yields no key leaves it unassigned.
        m_chain.get_last_public_key(root, m_public_key);
    }
}

ErrorCode Certificate_Data::create_from_root_key(const Private_Key& root_private, const Public_Key& root_public,
                                                 Certificate_Data& out) {
    if (const auto error = Certificate_Chain::create_from_root_key(root_public, out.m_chain)) return error;
    out.m_private_key = root_private;
    out.m_public_key = root_public;
    return ErrorCode::OK;
}

ErrorCode Certificate_Data::get_valid_time(std::time_t& from, std::time_t& to) const {
    Certificate_Checker last;
    if (const auto error = get_certificate_checker_from_end(0, last)) return error;
    from = last.valid_from();
    to = last.valid_to();
    return ErrorCode::OK;
}

ErrorCode Certificate_Data::sign_cert(const Public_Key& requester, const Certificate& request, Certificate_Chain& out,
                                      Seed& seed, Reconstruction_Data& reconstruction) const {
    return m_chain.create_from_this_and_new_cert(m_private_key, requester, request, out, seed, reconstruction);
}

ErrorCode Certificate_Data::sign_cert(const Public_Key& requester, const Certificate& request, Certificate_Chain& out,
                                      Reconstruction_Data& reconstruction) const {
    return m_chain.create_from_this_and_new_cert(m_private_key, requester, request, out, reconstruction);
}

ErrorCode Certificate_Data::create_from_other_signed_certificate_chain(const Private_Key& own_scalar,
                                                                       const Reconstruction_Data& reconstruction,
                                                                       Certificate_Chain&& chain,
                                                                       Certificate_Data& out) const {
    out.m_chain.require_unassigned();
    if (const auto error = chain.calc_private_public_key(m_public_key, own_scalar, reconstruction, out.m_private_key,
                                                         out.m_public_key)) {
        return error;
    }
    out.m_chain = std::move(chain);
    return ErrorCode::OK;
}

ErrorCode Certificate_Data::create_from_this_and_new_cert(const Certificate& request, Certificate_Data& out) const {
    return m_chain.create_from_this_and_new_cert(m_private_key, m_public_key, request, out.m_chain, out.m_private_key,
                                                 out.m_public_key);
}

ErrorCode Certificate_Data::create_ephemeral_certificate(int seconds, Certificate_Data& out, std::time_t now) const {
    now = given_or_current(now);
    return create_from_this_and_new_cert(ephemeral_request(now, now + seconds), out);
}

ErrorCode Certificate_Data::create_ephemeral_certificate_in_range(unsigned seconds, Certificate_Data& out,
                                                                  std::time_t now) const {
    out.m_chain.require_unassigned();
    now = given_or_current(now);
    std::time_t issuer_from = 0;
    std::time_t issuer_to = 0;
    if (const auto error = get_valid_time(issuer_from, issuer_to)) return error;
    if (issuer_to < now) return ErrorCode::EXPIRED;

    const std::time_t from = now - seconds / 2;
    const auto request = ephemeral_request(std::max(issuer_from, from), std::min(from + seconds, issuer_to));
    return create_from_this_and_new_cert(request, out);
}

} // namespace com::zentravox3::certificates
