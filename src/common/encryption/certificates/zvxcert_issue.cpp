#include <memory>
#include <utility>

#include "common/encryption/certificates/zvxcert_handles.hpp"
#include "common/encryption/ed25519/provider.hpp"

namespace com::zentravox3::zvxcert {
namespace {

template <typename... Keys>
bool all_ed25519(const Keys&... keys) {
    return (keys.is_ed25519() && ...);
}

ErrorCode check_request(const Chain_Handle& issuer, const Certificate& request) {
    if (!is_known_type(request.cert_type)) return INVALID;
    if (request.valid_from > request.valid_to) return INVALID_DATE;
    if (request.valid_from < earliest_time || request.valid_to > latest_time) return INVALID_DATE;
    if (issuer.certificates.empty()) return OK;

    const Certificate& last = issuer.certificates.back();
    if (!request.lies_within(last)) return INVALID_DATE;
    if (!last.may_issue(request.cert_type)) return UNAUTHORIZED;
    return issuer.certificates.size() < max_chain_length ? OK : INDEX_OUT_OF_RANGE;
}

ErrorCode issue(Certificate draft, const Private_Key& issuer, const Public_Key& requester, Seed& seed,
                Reconstruction_Data& reconstruction, Certificate& issued) {
    draft.raw = write_certificate(draft);
    const auto data = draft.hashed_data();
    if (const auto error = ed25519::create_implicit_cert(draft.certificate_key.key, reconstruction.key, requester.key,
                                                         data.data(), data.size(), issuer.key, seed.key)) {
        return error;
    }
    // Read back, so that every field agrees with the bytes: the name may have been cut.
    return read_certificate(write_certificate(draft), issued);
}

ErrorCode try_new_key_pair(const Chain_Handle* issuer_chain, const Private_Key& issuer_private,
                           const Public_Key& issuer_public, const Certificate& request, Chain_Handle** new_chain,
                           Private_Key& new_private, Public_Key& new_public) {
    Public_Key_t requester;
    Private_Key_t own_scalar;
    if (const auto error = ed25519::create_keypair_seeded(requester, own_scalar)) return error;

    Chain_Handle* issued = nullptr;
    Reconstruction_Data reconstruction;
    if (const auto error = certificatechain_create_from_other_cert_seeded(
            issuer_chain, issuer_private, Public_Key(requester), request, &issued, reconstruction)) {
        return error;
    }
    std::unique_ptr<Chain_Handle> chain(issued);
    if (const auto error = certificatechain_calc_private_public_key(issued, issuer_public, Private_Key(own_scalar),
                                                                    reconstruction, new_private, new_public)) {
        return error;
    }
    *new_chain = chain.release();
    return OK;
}

} // namespace

ErrorCode certificatechain_create_from_other_cert(const Chain_Handle* issuer_chain, const Private_Key& issuer_private,
                                                  const Public_Key& requester, const Certificate& request,
                                                  Chain_Handle** new_chain, Seed& seed,
                                                  Reconstruction_Data& reconstruction) {
    if (!all_ed25519(issuer_private, requester, seed, reconstruction)) return INVALID_KEY;
    if (issuer_chain == nullptr) return INVALID;
    if (const auto error = check_request(*issuer_chain, request)) return error;
    return allocating([&] {
        auto chain = std::make_unique<Chain_Handle>(*issuer_chain);
        Certificate& issued = chain->certificates.emplace_back();
        if (const auto error = issue(request, issuer_private, requester, seed, reconstruction, issued)) return error;
        *new_chain = chain.release();
        return OK;
    });
}

ErrorCode certificatechain_create_from_other_cert_seeded(const Chain_Handle* issuer_chain,
                                                         const Private_Key& issuer_private, const Public_Key& requester,
                                                         const Certificate& request, Chain_Handle** new_chain,
                                                         Reconstruction_Data& reconstruction) {
    if (!issuer_private.is_ed25519()) return INVALID_TYPE;
    Seed seed(Seed_t{});
    if (const auto error = ed25519::internal::draw_seed(seed.key)) return error;
    reconstruction.type = Key_Type::FULL_ED25519;
    return certificatechain_create_from_other_cert(issuer_chain, issuer_private, requester, request, new_chain, seed,
                                                   reconstruction);
}

ErrorCode certificatechain_create_from_other_cert_seeded_full(const Chain_Handle* issuer_chain,
                                                              const Private_Key& issuer_private,
                                                              const Public_Key& issuer_public,
                                                              const Certificate& request, Chain_Handle** new_chain,
                                                              Private_Key& new_private, Public_Key& new_public) {
    if (!all_ed25519(issuer_private, issuer_public)) return INVALID_TYPE;
    ErrorCode result = UNABLE_TO_CREATE_VALID_KEY;
    while (result == UNABLE_TO_CREATE_VALID_KEY) {
        result =
            try_new_key_pair(issuer_chain, issuer_private, issuer_public, request, new_chain, new_private, new_public);
    }
    return result;
}

ErrorCode certificatechain_calc_private_public_key(const Chain_Handle* chain, const Public_Key& issuer_public,
                                                   const Private_Key& own_scalar,
                                                   const Reconstruction_Data& reconstruction, Private_Key& private_key,
                                                   Public_Key& public_key) {
    if (!all_ed25519(issuer_public, own_scalar, reconstruction)) return INVALID_KEY;
    if (chain == nullptr) return INVALID;
    if (chain->certificates.empty()) return INDEX_OUT_OF_RANGE;

    const Certificate& last = chain->certificates.back();
    const auto data = last.hashed_data();
    if (const auto error = ed25519::calc_private_key_from_implicit_cert(
            private_key.key, public_key.key, last.certificate_key.key, reconstruction.key, own_scalar.key, data.data(),
            data.size(), issuer_public.key)) {
        return error;
    }
    private_key.type = public_key.type = Key_Type::FULL_ED25519;
    return OK;
}

} // namespace com::zentravox3::zvxcert
