#include "server/webrtc/dtls/certificate.hpp"

#include <gmock/gmock.h>

#include "common/properties/property_tables.hpp"
#include "crypto_backend/base64.hpp"
#include "server/webrtc/session/credentials.hpp"
#include "support/hex.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;
using testing::StartsWith;
using testing::ThrowsMessage;
using zentravox3::voxnative_crypto::Base64;

auto fails_with(const std::string& beginning) {
    return ThrowsMessage<std::runtime_error>(StartsWith(beginning));
}

TEST(Web_Credentials, MakeACertificateOnceAndRefuseADamagedOne) {
    Variables properties(registeredVirtualServerVariables());
    const auto identity = p256::generate_key_pair({});
    properties.setVariableAsString(VIRTUALSERVER_KEYPAIR,
                                   Base64::encode(p256::export_key_pair(identity.public_key, identity.private_key)));
    const Credentials first(properties);
    EXPECT_EQ(first.identity.private_key->get_d(), identity.private_key->get_d());
    EXPECT_EQ(Credentials(properties).main_fingerprint, first.main_fingerprint);

    const std::string pem = properties.getVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE);
    const auto x509 = [&](std::string option, std::string value) {
        return run({"openssl", "x509", "-noout", option, value}, pem);
    };
    EXPECT_EQ(x509("-fingerprint", "-sha256").output, "sha256 Fingerprint=" + first.main_fingerprint.substr(8) + '\n');
    EXPECT_EQ(x509("-checkend", concat(18273 * 86400)).status, 0);
    EXPECT_EQ(x509("-checkend", concat(18274 * 86400 + 1)).status, 1);

    properties.setVariableAsString(VIRTUALSERVER_WEBRTC_PRIVATE_KEY, "");
    EXPECT_THAT([&] { Credentials{properties}; }, fails_with("failed to private key: "));
    properties.setVariableAsString(VIRTUALSERVER_WEBRTC_CERTIFICATE, text_of(first.main_certificate.der()));
    EXPECT_THAT([&] { Credentials{properties}; }, fails_with("failed to parse certificate: "));
    EXPECT_THAT([&] { Login_Certificate(first.main_certificate.der(), bytes_of("key")); },
                fails_with("failed access login certificate: "));
}

TEST(Web_Credentials, NameTheFaultOfAnIdentity) {
    const auto parse = [](const char* der) { parse_server_identity({}, Base64::encode(from_hex(der))); };
    EXPECT_NO_THROW(parse("301003020780020120020101020102020103"));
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
