#pragma once

#include "base/c_handle.hpp"
#include "common/encryption/certificates/ed25519_keys.hpp"
#include "common/encryption/certificates/zvxcert.hpp"

namespace com::zentravox3::certificates {

/// The trust anchor of certificate chains: a public key and, for an authority, its private key. Move-only.
class Root_Key {
public:
    struct Unassigned {};

    /// A root key with neither part set yet.
    Root_Key();
    explicit Root_Key(Unassigned) {}
    explicit Root_Key(zvxcert::Root_Key_Handle* adopted) : m_handle(adopted) {}
    explicit Root_Key(const Public_Key& public_key);

    ErrorCode get_public_key(Public_Key& key) const { return rootkey_get_public_key(handle(), key); }
    ErrorCode get_private_key(Private_Key& key) const { return rootkey_get_private_key(handle(), key); }
    ErrorCode set_public_key(const Public_Key& key) { return rootkey_set_public_key(m_handle.get(), key); }
    ErrorCode set_private_key(const Private_Key& key) { return rootkey_set_private_key(m_handle.get(), key); }

    bool is_assigned() const { return m_handle != nullptr; }
    const zvxcert::Root_Key_Handle* handle() const { return m_handle.get(); }

private:
    zentravox::C_Handle<zvxcert::Root_Key_Handle, zvxcert::rootkey_finalize> m_handle;
};

/// The root of the deployment's key set, which anchors every chain that the libraries accept.
const Root_Key& get_zentravox_root_key();

/// For tests that run their own authority. No other thread may be using the root key.
void set_zentravox_root_key_for_unittesting(Root_Key&& root);

} // namespace com::zentravox3::certificates
