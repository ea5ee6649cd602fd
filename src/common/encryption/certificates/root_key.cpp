#include "common/encryption/certificates/root_key.hpp"

#include <utility>

#include "common/encryption/keys/shared_keys.hpp"

namespace com::zentravox3::certificates {
namespace {

Root_Key& built_in_root_key() {
    static Root_Key root{Public_Key(ed25519::Public_Key_t{zentravox::keys::root_public_key})};
    return root;
}

// Made at load time, so that it outlives the static objects of a host that shuts us down from one of them.
[[maybe_unused]] const Root_Key& g_loaded_root_key = built_in_root_key();

} // namespace

Root_Key::Root_Key() {
    zvxcert::Root_Key_Handle* handle = nullptr;
    if (const auto error = zvxcert::rootkey_init(&handle)) throw_error(error);
    m_handle.reset(handle);
}

Root_Key::Root_Key(const Public_Key& public_key) : Root_Key() {
    if (const auto error = set_public_key(public_key)) throw_error(error);
}

const Root_Key& get_zentravox_root_key() {
    return built_in_root_key();
}

void set_zentravox_root_key_for_unittesting(Root_Key&& root) {
    built_in_root_key() = std::move(root);
}

} // namespace com::zentravox3::certificates
