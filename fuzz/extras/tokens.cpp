// Any text as a token that a peer presents: to each verifier, and to the service that checks identities.

#include <cstdlib>

#include "server/extras/tokens/auth_token_service.hpp"
#include "server/extras/tokens/base64url.hpp"
#include "server/extras/tokens/hmac.hpp"
#include "server/extras/tokens/known_key_verifier.hpp"
#include "strings/concat.hpp"

using namespace com::zentravox;
using namespace com::zentravox::jwx;

namespace {

struct Verifiers {
    Verifiers() {
        known.add_key(cryptlib, keys.public_key);
        known.add_key("shared", std::bind_front(&HMACSignVerifyFunction::verify, hmac));
        known.set_default_verifier(std::bind_front(verify_with_embedded_jwk, cryptlib));
    }

    const Cryptlib cryptlib;
    const p256::Key_Pair keys = p256::generate_key_pair(cryptlib);
    const Auth_Token_Service service = Auth_Token_Service::create(cryptlib, keys);
    const HMACSignVerifyFunction hmac{HMAC_Algorithm::HS256, Bytes(32, 7)};
    Known_Key_Verifier known;
};

/// A text of three lines is the header and claims in JSON and the signature as it stands, made into a token, so that
/// the fuzzer reaches what is behind the encoding. Any other text is a token.
std::string token_of(std::string_view text) {
    const auto first = text.find('\n');
    const auto second = text.find('\n', first + 1);
    if (second == text.npos) return std::string(text);
    return concat(base64url_encode(text.substr(0, first)), '.',
                  base64url_encode(text.substr(first + 1, second - first - 1)), '.', text.substr(second + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Verifiers verifiers;
    const std::string token = token_of(text_of({data, size}));

    // Nobody else holds our keys, so no text that a fuzzer finds can pass under one of them.
    const auto known = JWT::decode_and_verify(token, std::cref(verifiers.known));
    if (const auto* content = std::get_if<JWT::Content>(&known)) {
        if (!content->header.is_object() || member(content->header, "kid") == "shared") std::abort();
    }
    if (std::holds_alternative<Auth_Token_Claims>(verifiers.service.verify(token))) std::abort();
    return 0;
}
