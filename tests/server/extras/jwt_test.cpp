/*
 * Checks tokens against PyJWT in both directions, so that a mistake shared by our signer and our
 * verifier still shows. Claims are set on a JWT, signed with an HMAC function and read back by a
 * Python process, or they are made in Python and passed through verify_hmac. Both helpers use the
 * one shared secret unless verify_hmac is given another key. Refusals are compared by their error
 * code, which tells at what stage a token failed.
 */
#include <gmock/gmock.h>

#include "base/build_settings.hpp"
#include "common/properties/property_tables.hpp"
#include "server/extras/python.hpp"
#include "server/extras/tokens/base64url.hpp"
#include "server/extras/tokens/hmac.hpp"
#include "server/extras/tokens/service_tokens.hpp"
#include "strings/concat.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::jwx {
namespace {

using namespace std::chrono_literals;
using test::ask_python;
using testing::VariantWith;

const std::string secret = "a key that both sides know";

Result<JWT::Content> verify_hmac(HMAC_Algorithm algorithm, std::string_view token,
                                 Bytes key = to_bytes(bytes_of(secret))) {
    // The algorithm and the key are bound into the verifier; decode_and_verify supplies the
    // remaining arguments.
    return JWT::decode_and_verify(
        token, std::bind_front(&HMACSignVerifyFunction::verify, HMACSignVerifyFunction(algorithm, std::move(key))));
}

/// The header and claims of a token that PyJWT has verified.
Json read_with_pyjwt(const std::string& token, std::string_view algorithm) {
    // PyJWT raises on an aud claim unless it is told which audience to expect, so that check is
    // off for the file transfer tokens. A wrong signature ends the script with a nonzero status,
    // which ask_python reports.
    return Json::parse(ask_python(R"(
import json, jwt
token, key, algorithm = args
claims = jwt.decode(token, key, [algorithm], options={"verify_aud": False})
print(json.dumps({"header": jwt.get_unverified_header(token), "claims": claims})))",
                                  {token, secret, std::string(algorithm)}));
}

TEST(Base64url, RoundTripsWithoutPaddingAndRefusesOtherAlphabets) {
    // The last pair reaches both characters in which this alphabet differs: the bytes fb ff fe
    // split into the sixes 62, 63, 63, 62, written as -__-.
    for (const auto& [bytes, text] : std::map<std::string, std::string>{
             {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff\xfe!", "-__-IQ"}}) {
        EXPECT_EQ(base64url_encode(bytes), text);
        EXPECT_EQ(base64url_decode(text), to_bytes(bytes_of(bytes)));
    }
    for (const char* text : {"Zg==", "a+b", "a/b", "a.b", "a b", "\x80"}) EXPECT_FALSE(base64url_decode(text)) << text;
    // One character holds six bits, too few for a byte, and yields an empty result instead of a
    // refusal.
    EXPECT_EQ(base64url_decode("Z"), Bytes{});
    // Z and v hold 25 and 47, the bits 011001 101111; the first eight make f, and the four left
    // over are dropped although they are not zero.
    EXPECT_EQ(base64url_decode("Zv"), Bytes{'f'});
}

TEST(Jwt, AMalformedTokenNeverReachesTheVerifier) {
    const auto verifier = [](auto&&...) {
        ADD_FAILURE();
        return Error::ok;
    };
    // e30 encodes {} and ew a lone brace, so the list covers too few parts, one too many, padding,
    // broken JSON and empty claims.
    for (const char* token : {"", "e30", "e30.e30", "e30.e30.e30.sig", "e30=.e30.sig", "ew.e30.sig", "e30..sig"}) {
        EXPECT_THAT(JWT::decode_and_verify(token, verifier), VariantWith<Error>(Error::invalid_parameter)) << token;
    }
    // Three well-formed parts do not help without a verifier: the token is refused, not accepted
    // unverified.
    EXPECT_THAT(JWT::decode_and_verify("e30.e30.", nullptr), VariantWith<Error>(Error::invalid_parameter));
}

TEST(Jwt, TimesAreCutTowardZero) {
    JWT token("HS256");
    token.set_issued_at(Time(1'999'999us));
    // Rounding down would give -2 here; cutting gives -1.
    token.set_expires_at(Time(-1'500'000us));
    EXPECT_EQ(token.claims.dump(), R"({"exp":-1,"iat":1})");
}

TEST(Hmac, TokensPassToAndFromPyJwt) {
    for (const auto algorithm : {HMAC_Algorithm::HS256, HMAC_Algorithm::HS384, HMAC_Algorithm::HS512}) {
        const std::string name(hmac_algorithm_name(algorithm));
        JWT token(name);
        token.set_subject("Zoë");
        const auto ours = token.sign(HMACSignVerifyFunction(algorithm, to_bytes(bytes_of(secret))));
        EXPECT_EQ(read_with_pyjwt(std::get<std::string>(ours), name)["claims"], token.claims);

        const auto theirs = ask_python("import jwt; print(jwt.encode({'sub': 'Zo\\xeb'}, *args))", {secret, name});
        EXPECT_EQ(std::get<JWT::Content>(verify_hmac(algorithm, theirs)).claims, token.claims);
    }
}

TEST(Hmac, TheExampleOfRfc7515VerifiesInItsCanonicalFormOnly) {
    const Bytes key =
        *base64url_decode("AyM1SysPpbyDfgZld3umj1qzKObwVMkoqQ-EstJQLr_T-1qS0gZH75aKtMN3Yj0iPS4hcgUuTwjAzZr1Z9CAow");
    const std::string token =
        "eyJ0eXAiOiJKV1QiLA0KICJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogI"
        "mh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ.dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjX";
    EXPECT_EQ(std::get<JWT::Content>(verify_hmac(HMAC_Algorithm::HS256, token + "k", key)).claims["iss"], "joe");
    // A 32-byte MAC fills 256 of the 258 bits in 43 characters, so l (37) differs from k (36) only
    // in a spare bit and decodes to the same bytes. It is refused all the same, which keeps one
    // MAC from having several spellings. The other two ends leave 31 and 33 bytes.
    for (const char* end : {"l", "", "kA"}) {
        EXPECT_THAT(verify_hmac(HMAC_Algorithm::HS256, token + end, key), VariantWith<Error>(Error::invalid_checksum));
    }
}

TEST(Hmac, AHeaderWithoutOurAlgorithmIsRefused) {
    const test::Log_Capture log;
    const std::string deep = R"({"alg":)" + std::string(200'000, '[') + std::string(200'000, ']') + "}";
    // The signature is empty throughout, so invalid_parameter instead of invalid_checksum shows
    // that the algorithm is compared first. A token that names HS512 must not steer a verifier set
    // up for HS256, and the deep nesting must be refused without exhausting the stack.
    for (const std::string& header : std::vector<std::string>{R"({"alg":"none"})", R"({"alg":"HS512"})", "{}", deep}) {
        EXPECT_THAT(verify_hmac(HMAC_Algorithm::HS256, base64url_encode(header) + ".e30."),
                    VariantWith<Error>(Error::invalid_parameter));
    }
    // The log collects over the whole test, so it has to be found empty before the next header, an
    // array instead of an object, writes to it.
    EXPECT_THAT(log.records(), testing::IsEmpty());

    EXPECT_THAT(verify_hmac(HMAC_Algorithm::HS256, base64url_encode("[]") + ".e30."),
                VariantWith<Error>(Error::invalid_parameter));
    EXPECT_TRUE(log.contains("invalid header in hmac verification - "));
}

TEST(Chat_Token, NamesTheClientAndItsServer) {
    const chat::ChatConfig config{to_bytes(bytes_of(secret)), 1h};
    Variables client(registeredClientVariables());
    Variables server(registeredVirtualServerVariables());
    server.setVariableAsString(VIRTUALSERVER_UUID, "the-uuid");
    client.setVariableAsString(CLIENT_UNIQUE_IDENTIFIER, "AAECAwQFBgcICQoLDA0ODxAREhM=");

    const Json claims = read_with_pyjwt(make_chat_token(config, client, server), "HS512")["claims"];
    // Taking iat from the token itself keeps the comparison independent of the clock; one hour
    // then puts exp 3600 later.
    const std::int64_t now = claims["iat"];
    // The identifier's Base64 decodes to the 20 bytes 00 to 13, which the subject spells in hex
    // before the server's identifier.
    EXPECT_EQ(claims, (Json{{"iat", now},
                            {"exp", now + 3600},
                            {"iss", "zentravox-server"},
                            {"sub", "zv_000102030405060708090a0b0c0d0e0f10111213_the-uuid"}}));

    // Four characters decode to three bytes instead of 20, and the result is an empty string in
    // place of a token.
    client.setVariableAsString(CLIENT_UNIQUE_IDENTIFIER, "AAEC");
    EXPECT_EQ(make_chat_token(config, client, server), "");
}

TEST(File_Transfer_Token, CarriesPermissionsAndQuotas) {
    using namespace serverlib::httpfiletransfer;
    // The nine quota values differ, so a swap of two fields or two scopes would show.
    File_Transfer_Grant grant{.key = {"main", to_bytes(bytes_of(secret))},
                              .subject = {"a", "b", "c"},
                              .permissions = {{File_Transfer_Permission::channel_meta, "7"}},
                              .fs = -5,
                              .duration = 1h,
                              .server_quota = {1, 2, 3},
                              .channel_quota = {4, 5, 6},
                              .user_quota = {7, 8, 9}};
    Json token = read_with_pyjwt(make_file_transfer_token(grant), "HS512");
    EXPECT_EQ(token["header"]["kid"], "main");
    // These two follow the clock; without them the other claims can be compared as a whole, which
    // also catches an unexpected extra one.
    token["claims"].erase("iat");
    token["claims"].erase("exp");
    const std::string prefix = concat("http://", build_settings::token_claim_host);
    EXPECT_EQ(token["claims"], (Json{{"aud", "Zentravox Filetransfer"},
                                     {"sub", "a,b,c"},
                                     {prefix + "/perm", R"({"meta/channel": "7"})"_json},
                                     {prefix + "/fs", -5},
                                     {prefix + "/sq", R"({"read": 1, "write": 2, "store": 3})"_json},
                                     {prefix + "/cq", R"({"read": 4, "write": 5, "store": 6})"_json},
                                     {prefix + "/uq", R"({"read": 7, "write": 8, "store": 9})"_json}}));
}

TEST(File_Transfer_Token, TheLongestDurationDoesNotWrapIntoThePast) {
    const serverlib::httpfiletransfer::File_Transfer_Grant grant{.key = {"main", to_bytes(bytes_of(secret))},
                                                                 .duration = std::chrono::seconds::max()};
    const auto token = std::get<JWT::Content>(verify_hmac(HMAC_Algorithm::HS512, make_file_transfer_token(grant)));
    // Added to the present time without a limit, this duration would overflow, and a wrapped exp
    // would fall before iat.
    EXPECT_GT(token.claims["exp"], token.claims["iat"]);
    // With no permissions granted, the claim reads as null.
    EXPECT_TRUE(token.claims[concat("http://", build_settings::token_claim_host, "/perm")].is_null());
}

} // namespace
} // namespace com::zentravox::jwx
