#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "server/extras/tokens/es256.hpp"

namespace com::zentravox::jwx {

/// A `Verify_Function` that picks a registered key by a header's "kid" or, without that, by its "jwk".
/// A key that is added twice keeps its first verifier. Threads may share it once all keys are added.
class Known_Key_Verifier {
public:
    /// Throws std::invalid_argument for an empty ID.
    void add_key(std::string_view key_id, Verify_Function verifier);
    void add_key(const Cryptlib& cryptlib, const p256::Public_Key& key);

    /// For headers that name no registered key. Without one they get "invalid parameter".
    void set_default_verifier(Verify_Function verifier) { m_default = std::move(verifier); }

    Error verify(const Json& header, std::string_view signing_input, std::string_view signature) const;

    Error operator()(const Json& header, std::string_view signing_input, std::string_view signature) const {
        return verify(header, signing_input, signature);
    }

private:
    /// Empty if the header names no key.
    static std::string key_identifier(const Json& header);

    std::unordered_map<std::string, Verify_Function> m_verifiers;
    Verify_Function m_default;
};

} // namespace com::zentravox::jwx
