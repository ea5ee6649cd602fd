// A serialized chain is a version byte and the certificates back to back, first the one that the root issued.
#include <algorithm>
#include <span>
#include <utility>

#include "common/encryption/certificates/zvxcert_handles.hpp"

namespace com::zentravox3::zvxcert {
namespace {

using zentravox::Byte_View;

constexpr std::uint8_t chain_version = 1;

ErrorCode read_certificates(Byte_View data, std::vector<Certificate>& certificates) {
    while (!data.empty()) {
        if (certificates.size() == max_chain_length) return INVALID;
        Certificate certificate;
        if (const auto error = read_certificate(data, certificate)) return error;
        if (!certificates.empty() && !certificate.lies_within(certificates.back())) return INVALID_DATE;
        data = data.subspan(certificate.raw_size());
        certificates.push_back(std::move(certificate));
    }
    return OK;
}

bool is_authorized_throughout(const std::vector<Certificate>& certificates) {
    const auto oversteps = [](const Certificate& parent, const Certificate& child) {
        return !parent.may_issue(child.cert_type);
    };
    return std::ranges::adjacent_find(certificates, oversteps) == certificates.end();
}

ErrorCode derive_keys(std::span<const Certificate> certificates, Public_Key issuer, std::vector<Public_Key>& keys) {
    return allocating([&] {
        keys.clear();
        for (const Certificate& certificate : certificates) {
            if (!issuer.is_ed25519()) return INVALID_KEY;
            const Byte_View data = certificate.hashed_data();
            Public_Key_t holder;
            if (const auto error = ed25519::calc_public_key_from_implicit_cert(holder, certificate.certificate_key.key,
                                                                               data.data(), data.size(), issuer.key)) {
                return error;
            }
            issuer = keys.emplace_back(holder);
        }
        return OK;
    });
}

Public_Key public_part(const Root_Key_Handle* root) {
    return root != nullptr ? root->public_key : Public_Key{};
}

} // namespace

ErrorCode certificatechain_create_from_root_key(const Public_Key& root, Chain_Handle** chain) {
    if (!root.is_ed25519()) return INVALID_KEY;
    return allocating([&] {
        *chain = new Chain_Handle{root, {}};
        return OK;
    });
}

ErrorCode certificatechain_deserialize(Chain_Handle** chain, const Root_Key_Handle* root, const std::uint8_t* data,
                                       unsigned length) {
    if (length == 0) return READ_BEYOND_EOF;
    if (data[0] != chain_version) return VERSION;
    return allocating([&] {
        std::vector<Certificate> certificates;
        if (const auto error = read_certificates({data + 1, length - 1}, certificates)) return error;
        if (!is_authorized_throughout(certificates)) return INVALID;
        *chain = new Chain_Handle{public_part(root), std::move(certificates)};
        return OK;
    });
}

ErrorCode certificatechain_serialize(const Chain_Handle* chain, std::uint8_t* out, unsigned& length) {
    if (chain == nullptr) return INVALID;
    std::size_t size = sizeof chain_version;
    for (const Certificate& certificate : chain->certificates) size += certificate.raw_size();
    if (std::exchange(length, static_cast<unsigned>(size)) < size) return WRITE_BEYOND_EOF;

    *out++ = chain_version;
    for (const Certificate& certificate : chain->certificates) out = std::ranges::copy(certificate.raw, out).out;
    return OK;
}

Chain_Handle* certificatechain_clone(const Chain_Handle* chain) {
    try {
        return chain != nullptr ? new Chain_Handle(*chain) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ErrorCode certificatechain_finalize(Chain_Handle* chain) {
    delete chain;
    return OK;
}

ErrorCode certificatechain_get_certificate_count(const Chain_Handle* chain, unsigned& count) {
    if (chain == nullptr) return INVALID;
    count = static_cast<unsigned>(chain->certificates.size());
    return OK;
}

ErrorCode certificatechain_get_certificate(const Chain_Handle* chain, unsigned index, const Certificate*& certificate) {
    if (chain == nullptr) return INVALID;
    if (index >= chain->certificates.size()) return INDEX_OUT_OF_RANGE;
    certificate = &chain->certificates[index];
    return OK;
}

ErrorCode certificatechain_get_public_keys(const Chain_Handle* chain, const Root_Key_Handle* root,
                                           std::vector<Public_Key>& keys) {
    if (chain == nullptr) return INVALID;
    return derive_keys(chain->certificates, public_part(root), keys);
}

ErrorCode certificatechain_get_public_keys_with_hint(const Chain_Handle* chain, unsigned index,
                                                     const Public_Key& key_of_index, std::vector<Public_Key>& keys) {
    if (chain == nullptr) return INVALID;
    if (index >= chain->certificates.size()) return INDEX_OUT_OF_RANGE;
    return derive_keys(std::span(chain->certificates).subspan(index + 1), key_of_index, keys);
}

ErrorCode certificatechain_get_public_key_from_last_in_chain(const Chain_Handle* chain, const Root_Key_Handle* root,
                                                             Public_Key& key) {
    std::vector<Public_Key> keys;
    if (const auto error = certificatechain_get_public_keys(chain, root, keys)) return error;
    if (keys.empty()) return INDEX_OUT_OF_RANGE;
    key = keys.back();
    return OK;
}

} // namespace com::zentravox3::zvxcert
