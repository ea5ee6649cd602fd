/*
 * A key set is generated here in memory, and an existing one is used to sign versions and to
 * produce settings for a web client. `make_key_set` only returns names, readers and contents, so
 * nothing touches the disk until the result is written. The signing functions go the other way and
 * read their keys from a folder by the same file names. `web_settings` builds on `sign_version`,
 * so it needs the version key as well as the web login files.
 */
#include "key_set.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/encryption/certificates/certificate_data.hpp"
#include "crypto_backend/base64.hpp"
#include "crypto_backend/random.hpp"
#include "server/webrtc/dtls/certificate.hpp"

namespace com::zentravox::keygen {
namespace {

using namespace zentravox3;
using certificates::Certificate_Data;
using server::webrtc::Login_Certificate;
using server::webrtc::Main_Certificate;
using voxnative_crypto::Base64;

// These names are used both when a set is made and when it is read, so they are shared to keep the
// two in step.
constexpr const char* version_private_file = "version_private.hex";
constexpr const char* web_certificate_file = "web_login_certificate.hex";
constexpr const char* web_private_file = "web_login_private.hex";
constexpr const char* web_password_file = "web_login_password.txt";
constexpr std::size_t web_password_length = 22;
// Lengths count characters in the file, without the line break.
constexpr std::size_t pre_exchange_length = 68;
constexpr std::size_t identity_scramble_length = 128;

struct Key_Pair {
    // Filling both keys in the constructor lets a pair be declared const, with no moment at which
    // only one half is set.
    Key_Pair() { certificates::Ed25519::create_keypair(public_key, private_key); }

    certificates::Public_Key public_key;
    certificates::Private_Key private_key;
};

/// It is built into the library and cannot be renewed, so it never expires.
Certificate_Data issue_server_certificate(const Key_Pair& root) {
    const certificates::Certificate request{
        .cert_type = certificates::Certificate_Type::ZVX_SERVER,
        .valid_from = zvxcert::earliest_time,
        .valid_to = zvxcert::latest_time,
        .name = "Zentravox Server",
    };
    Certificate_Data authority;
    Certificate_Data server;
    auto error = Certificate_Data::create_from_root_key(root.private_key, root.public_key, authority);
    // The chain has two steps: the root key issues the authority, and the authority issues the
    // server's certificate. The second is skipped if the first failed, so one check below covers
    // both.
    if (!error) error = authority.create_from_this_and_new_cert(request, server);
    if (error) certificates::throw_error(error);
    return server;
}

Main_Certificate make_web_login_certificate() {
    constexpr unsigned key_bits = 4096;
    voxnative_crypto::Random random{voxnative_crypto::Cryptlib()};
    return Main_Certificate(
        server::webrtc::makeSelfSignedCertificate(random, "O=Zentravox,CN=login.zentravox.invalid", key_bits));
}

std::string random_line(std::size_t length) {
    voxnative_crypto::Random random{voxnative_crypto::Cryptlib()};
    // Base64 makes four characters from three bytes, so `length` bytes always give enough text: 22
    // bytes become 32 characters, cut to 22. The cut also drops the padding, and the 22 characters
    // left carry 6 random bits each, 132 in all.
    return Base64::encode(random.get_bytes(length)).substr(0, length) + '\n';
}

} // namespace

std::vector<Key_File> make_key_set() {
    using enum Readers;
    // The two pairs are independent: `root` backs the server's certificate, `version` signs
    // versions, and neither can stand in for the other.
    const Key_Pair root;
    const Key_Pair version;
    const Certificate_Data server = issue_server_certificate(root);
    Main_Certificate web_login = make_web_login_certificate();
    return {
        {"root_public.hex", everybody, hex_line(root.public_key.key)},
        {"root_private.hex", owner, hex_line(root.private_key.key)},
        {"version_public.hex", everybody, hex_line(version.public_key.key)},
        {version_private_file, owner, hex_line(version.private_key.key)},
        {"server_chain.hex", everybody, hex_line(server.get_certificate_chain().serialized())},
        {"server_private.hex", owner, hex_line(server.get_private_key().key)},
        {"pre_exchange.txt", owner, random_line(pre_exchange_length)},
        {"identity_scramble.txt", owner, random_line(identity_scramble_length)},
        {web_certificate_file, everybody, hex_line(web_login.der())},
        {web_private_file, owner, hex_line(web_login.key_der())},
        {web_password_file, everybody, random_line(web_password_length)},
    };
}

std::string sign_version(const std::filesystem::path& folder, std::string_view platform, std::string_view version) {
    constexpr std::size_t longest_accepted = 100;
    const std::string message = std::string(platform).append(version);
    // The limit applies to both parts together: 100 bytes pass and 101 throw, before any key is
    // read.
    if (message.size() > longest_accepted) throw std::runtime_error("no server accepts so long a platform and version");

    ed25519::Private_Key_t private_key;
    ed25519::Public_Key_t public_key;
    read_hex_file(folder / version_private_file, private_key);
    // Signing takes both halves, but the public one follows from the private one. Only a single
    // file is read, and the two cannot disagree.
    ed25519::create_public_from_private_key(public_key, private_key);

    ed25519::Signature_t signature;
    ed25519::sign(signature, bytes_of(message).data(), message.size(), public_key, private_key);
    return Base64::encode(signature);
}

std::string web_settings(const std::filesystem::path& folder, std::string_view platform, std::string_view version) {
    const voxnative_crypto::Cryptlib cryptlib;
    voxnative_crypto::Random random{cryptlib};
    const Login_Certificate certificate(read_hex_file(folder / web_certificate_file),
                                        read_hex_file(folder / web_private_file), random);
    // The ordered type keeps the keys in the sequence written here, where the plain one would sort
    // them. If a file is missing or damaged, the exception leaves before any text is produced.
    const nlohmann::ordered_json settings{
        {"loginFingerprint", certificate.fingerprint()},
        {"loginPassword", read_line_file(folder / web_password_file)},
        {"platform", platform},
        {"version", version},
        {"versionSign", sign_version(folder, platform, version)},
    };
    return settings.dump(4);
}

} // namespace com::zentravox::keygen
