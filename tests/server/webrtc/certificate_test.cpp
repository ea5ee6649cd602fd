/*
 * Exercises the certificates and keys a virtual server uses for WebRTC, against real crypto code
 * and the openssl command. The first test follows one property table through creation, reuse and
 * stepwise damage, so its statements depend on their order. The second signs from several threads
 * with one shared login certificate and random source. The last feeds an accepted key encoding and
 * damaged variants of it to the identity parser and compares the error codes.
 */
#include "server/webrtc/dtls/certificate.hpp"

#include <atomic>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "common/properties/property_tables.hpp"
#include "crypto_backend/base64.hpp"
#include "server/keys/server_keys.hpp"
#include "server/webrtc/session/credentials.hpp"
#include "support/hex.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;
using testing::StartsWith;
using testing::ThrowsMessage;
using zentravox3::voxnative_crypto::Base64;

// Compares only the start of the message, so whatever detail follows the prefix may vary.
auto fails_with(const std::string& beginning) {
    return ThrowsMessage<std::runtime_error>(StartsWith(beginning));
}

TEST(Web_Credentials, MakeACertificateOnceAndRefuseADamagedOne) {
    Variables properties(registeredVirtualServerVariables());
    const auto identity = p256::generate_key_pair({});
    properties.setVariableAsString(VIRTUALSERVER_KEYPAIR,
                                   Base64::encode(p256::export_key_pair(identity.public_key, identity.private_key)));
    // The first construction writes a new certificate and key into the properties; the second,
    // below, finds them there, hence the equal fingerprints.
    const Credentials first(properties);
    EXPECT_EQ(first.identity.private_key->get_d(), identity.private_key->get_d());
    EXPECT_EQ(Credentials(properties).main_fingerprint, first.main_fingerprint);

    const std::string pem = properties.getVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE);
    const auto x509 = [&](std::string option, std::string value) {
        return run({"openssl", "x509", "-noout", option, value}, pem);
    };
    // Dropping the first 8 characters removes the algorithm prefix, leaving the digest that
    // openssl prints after its own label.
    EXPECT_EQ(x509("-fingerprint", "-sha256").output, "sha256 Fingerprint=" + first.main_fingerprint.substr(8) + '\n');
    // With -checkend, openssl exits with 0 if the certificate outlives the given seconds and with
    // 1 if not. The two calls thus place the expiry between 18273 and 18274 days from now.
    EXPECT_EQ(x509("-checkend", concat(18273 * 86400)).status, 0);
    EXPECT_EQ(x509("-checkend", concat(18274 * 86400 + 1)).status, 1);

    // A certificate without its key must be an error, not a reason to make a new pair.
    properties.setVariableAsString(VIRTUALSERVER_WEBRTC_PRIVATE_KEY, "");
    EXPECT_THAT([&] { Credentials{properties}; }, fails_with("failed to private key: "));
    // The key is still empty here, so this message also shows that the certificate is parsed
    // before the key.
    properties.setVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE, text_of(first.main_certificate.der()));
    EXPECT_THAT([&] { Credentials{properties}; }, fails_with("failed to parse certificate: "));
    Random random{first.cryptlib};
    EXPECT_THAT([&] { Login_Certificate(first.main_certificate.der(), bytes_of("key"), random); },
                fails_with("failed access login certificate: "));
}

// Handshakes on several strands sign with it at once, each with a copy of the key.
TEST(Web_Credentials, TheLoginKeySignsOnSeveralThreadsAtOnce) {
    constexpr std::size_t signers = 3;
    const Cryptlib cryptlib;
    Random random{cryptlib};
    Login_Certificate certificate(server::keys::web_login_certificate(), server::keys::web_login_key(), random,
                                  signers);
    std::array<std::uint8_t, 32> digest{};
    std::vector<std::thread> threads;
    std::atomic<int> verified = 0;
    // Six threads share a certificate made for three signers, so signing has to cope with more
    // callers than that.
    for (std::size_t thread = 0; thread < 2 * signers; ++thread) {
        // The index is captured by value because the loop changes it; the rest is by reference, so
        // the threads must be joined before those locals go.
        threads.emplace_back([&, thread] {
            auto mine = digest;
            // A different digest per thread makes a signature mixed up between threads fail to
            // verify.
            mine[0] = static_cast<std::uint8_t>(thread);
            for (int signature = 0; signature < 2; ++signature) {
                std::array<std::uint8_t, MBEDTLS_PK_SIGNATURE_MAX_SIZE> signed_bytes{};
                std::size_t size = 0;
                if (mbedtls_pk_sign(certificate.key(), MBEDTLS_MD_SHA256, mine.data(), mine.size(), signed_bytes.data(),
                                    &size, draw_random, &random) != 0)
                    continue;
                if (mbedtls_pk_verify(&certificate.chain()->pk, MBEDTLS_MD_SHA256, mine.data(), mine.size(),
                                      signed_bytes.data(), size) == 0)
                    ++verified;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 6 threads with 2 signatures each give 12, which is 4 * 3; a failed signing or verification
    // lowers the count.
    EXPECT_EQ(verified, 4 * signers);
}

TEST(Web_Credentials, NameTheFaultOfAnIdentity) {
    const auto parse = [](const char* der) { parse_server_identity({}, Base64::encode(from_hex(der))); };
    EXPECT_NO_THROW(parse("301003020780020120020101020102020103"));
    // Spelling out std::pair once fixes the element type, to which the plain braces after it
    // convert.
    for (const auto& [der, code] : {
             std::pair{"30100302078002012002010102010202010300", -102},
             {"30110302078002012002010102010202010300", -102},
             {"30110303078000020120020101020102020103", -100},
             {"301003020700020120020101020102020103", -104},
             {"301003020780020130020101020102020103", -104},
             {"300d03020780020120020101020102", -96},
         }) {
        EXPECT_THAT([&] { parse(der); }, fails_with(concat("invalid server identity: ", code))) << der;
    }
}

} // namespace
} // namespace com::zentravox::test
