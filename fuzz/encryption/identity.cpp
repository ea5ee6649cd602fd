// An identity text as a host passes it. One that reads must survive being written again, and be safe to sign with.
#include "common/encryption/identity.hpp"

#include <cstdlib>

#include "common/encryption/crypt.hpp"

using namespace com::zentravox;

namespace {

void check(std::string_view text) {
    std::uint64_t counter = 0;
    std::unique_ptr<KeyManager> keys, again;
    if (!isValidIdentity(text, counter, keys)) return;
    if (!isValidIdentity(createIdentityString(keys->getKeyPair(), counter), counter, again)) std::abort();
    if (again->getPublicKey() != keys->getPublicKey()) std::abort();
    keys->sign(nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(text_of({data, size}));
    // The scramble hides the key from a fuzzer, so each input also stands for the key itself.
    if (size >= 24) check(createIdentityString(Crypt::encodeBase64(data, size), 1));
    return 0;
}
