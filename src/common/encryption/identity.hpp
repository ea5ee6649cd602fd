#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/encryption/key_manager.hpp"

// The text in which a host keeps an identity: the proof-of-work counter, "V", and the Base64 of the scrambled
// key-pair text. The scramble ties the text to this deployment's libraries; it is no encryption.
namespace com::zentravox {

/// `keyPair` is a text of `KeyManager::getKeyPair`.
std::string createIdentityString(std::string_view keyPair, std::uint64_t counter);

/// Reads an identity text. `counter` is set as soon as it has been read, `key_pair` only if the text is valid.
bool isValidIdentity(std::string_view identity, std::uint64_t& counter, std::unique_ptr<KeyManager>& key_pair);

} // namespace com::zentravox
