#pragma once

#include <cstdint>
#include <vector>

#include "common/encryption/certificates/certificate.hpp"

/// Root keys and certificate chains behind opaque handles. Nothing here throws or logs, and an output handle is
/// written only on success. A chain never changes, so several threads may read it. The classes of
/// `com::zentravox3::certificates` own these handles for everybody else.
namespace com::zentravox3::zvxcert {

struct Root_Key_Handle;
struct Chain_Handle;

inline constexpr unsigned max_chain_length = 8;

ErrorCode rootkey_init(Root_Key_Handle** handle);
ErrorCode rootkey_finalize(Root_Key_Handle* handle);

/// Each part can be set once (EXISTS). The private key also sets the public one, if that is still missing.
ErrorCode rootkey_set_public_key(Root_Key_Handle* handle, const Public_Key& key);
ErrorCode rootkey_set_private_key(Root_Key_Handle* handle, const Private_Key& key);

/// INVALID_KEY, and an unassigned key, for a part that is not set.
ErrorCode rootkey_get_public_key(const Root_Key_Handle* handle, Public_Key& key);
ErrorCode rootkey_get_private_key(const Root_Key_Handle* handle, Private_Key& key);

/// A chain without certificates, whose holder is the root.
ErrorCode certificatechain_create_from_root_key(const Public_Key& root, Chain_Handle** chain);

/// Checks the form, the nesting of the validity windows and each issuer's right to issue. Whether the chain comes
/// from the root shows only when a key derived from it verifies something.
ErrorCode certificatechain_deserialize(Chain_Handle** chain, const Root_Key_Handle* root, const std::uint8_t* data,
                                       unsigned length);

/// `length` is the room in `out` on entry and the chain's size on return, also with WRITE_BEYOND_EOF.
ErrorCode certificatechain_serialize(const Chain_Handle* chain, std::uint8_t* out, unsigned& length);

/// Null for a null chain and when memory runs out.
Chain_Handle* certificatechain_clone(const Chain_Handle* chain);
ErrorCode certificatechain_finalize(Chain_Handle* chain);

ErrorCode certificatechain_get_certificate_count(const Chain_Handle* chain, unsigned& count);
ErrorCode certificatechain_get_certificate(const Chain_Handle* chain, unsigned index, const Certificate*& certificate);

/// The public key of every certificate's holder, first to last.
ErrorCode certificatechain_get_public_keys(const Chain_Handle* chain, const Root_Key_Handle* root,
                                           std::vector<Public_Key>& keys);

/// Only the keys after certificate `index`, whose own key the caller already knows.
ErrorCode certificatechain_get_public_keys_with_hint(const Chain_Handle* chain, unsigned index,
                                                     const Public_Key& key_of_index, std::vector<Public_Key>& keys);

/// INDEX_OUT_OF_RANGE for a chain without certificates.
ErrorCode certificatechain_get_public_key_from_last_in_chain(const Chain_Handle* chain, const Root_Key_Handle* root,
                                                             Public_Key& key);

/// Issues `request` to the owner of `requester`, who needs the new chain and `reconstruction` to compute a key pair.
/// `seed` and `reconstruction` must both be of type FULL_ED25519 on entry.
ErrorCode certificatechain_create_from_other_cert(const Chain_Handle* issuer_chain, const Private_Key& issuer_private,
                                                  const Public_Key& requester, const Certificate& request,
                                                  Chain_Handle** new_chain, Seed& seed,
                                                  Reconstruction_Data& reconstruction);

/// The same with a seed from the Ed25519 seed routine; `reconstruction` may be unassigned on entry.
ErrorCode certificatechain_create_from_other_cert_seeded(const Chain_Handle* issuer_chain,
                                                         const Private_Key& issuer_private, const Public_Key& requester,
                                                         const Certificate& request, Chain_Handle** new_chain,
                                                         Reconstruction_Data& reconstruction);

/// Plays both sides: issues `request` to a new key pair.
ErrorCode certificatechain_create_from_other_cert_seeded_full(const Chain_Handle* issuer_chain,
                                                              const Private_Key& issuer_private,
                                                              const Public_Key& issuer_public,
                                                              const Certificate& request, Chain_Handle** new_chain,
                                                              Private_Key& new_private, Public_Key& new_public);

/// The requester's key pair for the last certificate. Half of all certificates give UNABLE_TO_CREATE_VALID_KEY.
ErrorCode certificatechain_calc_private_public_key(const Chain_Handle* chain, const Public_Key& issuer_public,
                                                   const Private_Key& own_scalar,
                                                   const Reconstruction_Data& reconstruction, Private_Key& private_key,
                                                   Public_Key& public_key);

} // namespace com::zentravox3::zvxcert
