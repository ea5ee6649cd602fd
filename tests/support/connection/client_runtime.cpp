#include "support/connection/client_runtime.hpp"

#include <utility>

#include "common/encryption/crypt.hpp"

namespace com::zentravox::test {

client::Login_Request login_at(std::string address, unsigned port, std::string nickname) {
    auto identity = std::make_unique<KeyManager>(RandomNumberTSPWrapper::getRandomNumber());
    const std::uint64_t offset = Crypt::getHashCashOffset(identity->getPublicKey(), 1, 8);
    return {.identity = std::move(identity),
            .key_offset = offset,
            .address = std::move(address),
            .port = port,
            .nickname = std::move(nickname)};
}

} // namespace com::zentravox::test
