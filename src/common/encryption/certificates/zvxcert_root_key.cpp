#include "common/encryption/certificates/zvxcert_handles.hpp"

namespace com::zentravox3::zvxcert {
namespace {

template <typename Key>
ErrorCode set_once(Root_Key_Handle* handle, Key Root_Key_Handle::*part, const Key& key) {
    if (handle == nullptr) return INVALID;
    if (!key.is_ed25519()) return INVALID_KEY;
    if ((handle->*part).is_assigned()) return EXISTS;
    handle->*part = key;
    return OK;
}

template <typename Key>
ErrorCode get(const Root_Key_Handle* handle, Key Root_Key_Handle::*part, Key& key) {
    key = handle != nullptr ? handle->*part : Key{};
    return key.is_assigned() ? OK : INVALID_KEY;
}

} // namespace

ErrorCode rootkey_init(Root_Key_Handle** handle) {
    return allocating([&] {
        *handle = new Root_Key_Handle;
        return OK;
    });
}

ErrorCode rootkey_finalize(Root_Key_Handle* handle) {
    delete handle;
    return OK;
}

ErrorCode rootkey_set_public_key(Root_Key_Handle* handle, const Public_Key& key) {
    return set_once(handle, &Root_Key_Handle::public_key, key);
}

ErrorCode rootkey_set_private_key(Root_Key_Handle* handle, const Private_Key& key) {
    if (const auto error = set_once(handle, &Root_Key_Handle::private_key, key)) return error;
    if (handle->public_key.is_assigned()) return OK;
    Public_Key_t public_key;
    ed25519::create_public_from_private_key(public_key, key.key);
    return rootkey_set_public_key(handle, Public_Key(public_key));
}

ErrorCode rootkey_get_public_key(const Root_Key_Handle* handle, Public_Key& key) {
    return get(handle, &Root_Key_Handle::public_key, key);
}

ErrorCode rootkey_get_private_key(const Root_Key_Handle* handle, Private_Key& key) {
    return get(handle, &Root_Key_Handle::private_key, key);
}

} // namespace com::zentravox3::zvxcert
