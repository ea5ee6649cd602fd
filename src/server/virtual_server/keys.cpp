/*
 * Gives a virtual server its keys at start, and its ciphers at start and after an edit. Key
 * material lives in the server's properties: a pair found there is loaded, a missing one is made
 * and written back, so a later start with the same properties keeps the same identity. The
 * identity comes first because the unique identifier, the UUID and the handshake build on it.
 */
#include "server/virtual_server/keys.hpp"

#include <memory>

#include "common/encryption/crypt.hpp"
#include "common/encryption/ed25519/ed25519.hpp"
#include "common/packet/cipher_list.hpp"
#include "server/tree/name_uuid.hpp"

namespace com::zentravox::server {
namespace {

namespace ed25519 = zentravox3::ed25519;

// Must run before any password is normalized, since `hashWithServerSalt` takes its salt from the
// property filled here.
Error load_identity(Server_Context& server) {
    const std::string key_pair = server.properties.getVariableAsString(VIRTUALSERVER_KEYPAIR);
    if (key_pair.empty()) {
        server.identity = std::make_unique<KeyManager>(RandomNumberTSPWrapper::getRandomNumber());
        return server.properties.setVariableAsString(VIRTUALSERVER_KEYPAIR, server.identity->getKeyPair());
    }
    Error error;
    server.identity = std::make_unique<KeyManager>(key_pair, error);
    return error;
}

void createIdentity(Server_Context& server) {
    const std::string identifier = Crypt::getHashValue(server.identity->getPublicKey());
    server.properties.setVariableAsString(VIRTUALSERVER_UNIQUE_IDENTIFIER, identifier);
    server.properties.setVariableAsString(VIRTUALSERVER_UUID, to_string(make_name_uuid(identifier)));
}

/// The property holds a private key followed by its public key.
Error ensure_protocol_verify_keypair(Variables& properties) {
    ed25519::Private_Key_t private_key;
    ed25519::Public_Key_t public_key;
    constexpr std::size_t size = sizeof private_key + sizeof public_key;

    // A stored pair is kept if it decodes to exactly the length of both keys; one byte more or
    // less is `invalid_parameter`.
    if (const auto stored = properties.getVariableAsString(VIRTUALSERVER_PROTOCOL_VERIFY_KEYPAIR); !stored.empty()) {
        const auto bytes = Crypt::decodeBase64(stored, size);
        return bytes && bytes->size() == size ? Error::ok : Error::invalid_parameter;
    }
    if (ed25519::create_keypair_seeded(public_key, private_key)) return Error::rng_fail;
    Bytes bytes;
    Byte_Writer(bytes).bytes(private_key).bytes(public_key);
    return properties.setVariableAsString(VIRTUALSERVER_PROTOCOL_VERIFY_KEYPAIR, Crypt::encodeBase64(bytes));
}

} // namespace

Error setupKeys(Server_Context& server, const Start_Options& options) {
    if (!options.key_pair.empty()) server.properties.setVariableAsString(VIRTUALSERVER_KEYPAIR, options.key_pair);
    if (auto error = load_identity(server)) return error;
    createIdentity(server);
    if (auto error = ensure_protocol_verify_keypair(server.properties)) return error;
    // Takes the identity by reference, and stopping resets the identity only after the transport
    // has gone.
    server.transport->set_managers(*server.identity, options.certificate);
    apply_encryption_ciphers(server);
    return Error::ok;
}

void apply_encryption_ciphers(Server_Context& server) {
    const std::string list = server.properties.getVariableAsString(VIRTUALSERVER_ENCRYPTION_CIPHERS);
    // One bit per cipher, so a name given twice changes nothing. A list that cannot be parsed
    // leaves AES-256 alone.
    Cipher_Set ciphers = 0;
    if (const auto named = parse_cipher_list(list)) {
        for (const auto cipher : *named) ciphers |= cipher_bit(cipher);
    } else {
        server.logger.error("Ignored invalid virtualserver_encryption_ciphers ", list);
        ciphers = cipher_bit(Protocol_Encryption_Cipher::AES_256);
    }
    // Stopping moves the transport out of the context, so it can be null.
    if (server.transport) server.transport->set_encryption_ciphers(ciphers);
}

} // namespace com::zentravox::server
