#include <array>
#include <memory>
#include <string>
#include <utility>

#include "client/api/channel_path.hpp"
#include "client/api/frame.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/identity.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

/// The security level of a new identity, and the least with which one may connect.
constexpr int identity_level = 8;

} // namespace

unsigned zvxclient_createIdentity(char** result) {
    return with_library(required(result), [&](ClientLibPrivate&) {
        const KeyManager keys(RandomNumberTSPWrapper::getRandomNumber());
        const std::uint64_t counter = Crypt::getHashCashOffset(keys.getPublicKey(), 0, identity_level);
        return hand_out(createIdentityString(keys.getKeyPair(), counter), result);
    });
}

unsigned zvxclient_identityStringToUniqueIdentifier(const char* identity, char** result) {
    return standalone(required(identity, result), [&] {
        std::uint64_t counter = 0;
        std::unique_ptr<KeyManager> keys;
        if (!isValidIdentity(identity, counter, keys)) return Error::could_not_validate_client_identity;
        return hand_out(Crypt::getHashValue(keys->getPublicKey()), result);
    });
}

unsigned zvxclient_identityStringToFilename(const char* uniqueIdentifier, char** result) {
    return standalone(required(uniqueIdentifier, result), [&] {
        Error error;
        const std::string name = Crypt::base64EncodedHashToFileName(uniqueIdentifier, error);
        return error ? error : hand_out(name, result);
    });
}

unsigned zvxclient_startConnectionEx(uint64_t handlerID, const char* identity, const char* address, unsigned port,
                                     const char*, const char* nickname, const char* const* defaultChannelNames,
                                     int rawPath, const char* defaultChannelPassword, const char* serverPassword,
                                     const char* hwid) {
    const auto texts = required(identity, address, nickname, defaultChannelPassword, serverPassword, hwid);
    return with_handler(handlerID, texts, [&](Handler& handler) {
        const auto path = channel_path(defaultChannelNames, rawPath == 0);
        if (!path) return Error::invalid_parameter;

        Login_Request request{.identity = nullptr,
                              .address = address,
                              .port = port,
                              .nickname = nickname,
                              .default_channel = *path,
                              .default_channel_password = defaultChannelPassword,
                              .server_password = serverPassword,
                              .hwid = hwid};
        if (!isValidIdentity(identity, request.key_offset, request.identity) ||
            !Crypt::verifyHashCash(request.identity->getPublicKey(), request.key_offset, identity_level)) {
            return Error::could_not_validate_client_identity;
        }
        return handler.startConnection(std::move(request));
    });
}

unsigned zvxclient_startConnection(uint64_t handlerID, const char* identity, const char* address, unsigned port,
                                   const char* nickname, const char* const* defaultChannelNames,
                                   const char* defaultChannelPassword, const char* serverPassword) {
    return zvxclient_startConnectionEx(handlerID, identity, address, port, nullptr, nickname, defaultChannelNames, 0,
                                       defaultChannelPassword, serverPassword, "");
}

unsigned zvxclient_startConnectionWithChannelID(uint64_t handlerID, const char* identity, const char* address,
                                                unsigned port, const char* nickname, uint64_t defaultChannelID,
                                                const char* defaultChannelPassword, const char* serverPassword) {
    return standalone({}, [&] {
        const std::string path = concat('/', defaultChannelID);
        const std::array names{path.c_str(), ""};
        return Error::from_code(zvxclient_startConnectionEx(handlerID, identity, address, port, nullptr, nickname,
                                                            names.data(), 1, defaultChannelPassword, serverPassword,
                                                            ""));
    });
}

unsigned zvxclient_stopConnection(uint64_t handlerID, const char* quitMessage) {
    return perform<&Handler::stopConnection>(handlerID, required(quitMessage), quitMessage);
}

unsigned zvxclient_getClientID(uint64_t handlerID, uint16_t* result) {
    return with_handler(handlerID, required(result),
                        [&](Handler& handler) { return answer(handler.getClientID(), result); });
}

unsigned zvxclient_getConnectionStatus(uint64_t handlerID, int* result) {
    return with_handler(handlerID, required(result),
                        [&](Handler& handler) { return answer(handler.getConnectStatus(), result); });
}
