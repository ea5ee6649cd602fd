/*
 * Tests ES256 tokens at three levels: verification with the key embedded in the header, the
 * service that signs and takes back its own tokens, and the verifier that picks a key by its id.
 * PyJWT and the example of RFC 7515 serve as outside references. The error tells the cases apart:
 * invalid_checksum means that the signature was checked and did not match, invalid_parameter that
 * the token was refused on other grounds.
 */
#include <gmock/gmock.h>

#include "crypto_backend/base64.hpp"
#include "server/extras/python.hpp"
#include "server/extras/tokens/auth_token_service.hpp"
#include "server/extras/tokens/base64url.hpp"
#include "server/extras/tokens/hmac.hpp"
#include "server/extras/tokens/known_key_verifier.hpp"

namespace com::zentravox::jwx {
namespace {

using namespace std::chrono_literals;
using test::ask_python;
using testing::VariantWith;

struct Es256 : testing::Test {
    // Signs any claims with the service's own key, including ones that verify() must refuse, so
    // that a refusal is due to the claims and not to the key.
    std::string signed_token(const Json& claims) const {
        JWT token("ES256");
        token.header["jwk"] = public_key_to_jwk(keys.public_key);
        token.claims = claims;
        return std::get<std::string>(token.sign(ES256Signer(cryptlib, keys.private_key)));
    }

    const Cryptlib cryptlib;
    const p256::Key_Pair keys = p256::generate_key_pair(cryptlib);
    // The order of the members matters: the key pair needs the library, and the service is built
    // from the exported pair.
    const Auth_Token_Service service = Auth_Token_Service::create(
        cryptlib,
        zentravox3::voxnative_crypto::Base64::encode(p256::export_key_pair(keys.public_key, keys.private_key)));
    // The subject has 28 characters, the Base64 length of 20 bytes. The expiry lies in 2096, since
    // PyJWT refuses expired tokens, and it does not fit a signed 32-bit number.
    const Auth_Token_Claims claims{std::string(27, 'A') + '=', Time(1000s), Time(4'000'000'000s)};
};

TEST_F(Es256, TokensPassToAndFromPyJwt) {
    // Python checks our token with its embedded key, then signs the same claims with a fresh key.
    // The coordinates are written as 32 bytes each, which keeps leading zeros.
    const std::string theirs = ask_python(R"(
import json, jwt
from cryptography.hazmat.primitives.asymmetric import ec
from jwt.utils import base64url_encode
claims = jwt.decode(args[0], jwt.PyJWK(jwt.get_unverified_header(args[0])["jwk"]).key, ["ES256"])
key = ec.generate_private_key(ec.SECP256R1())
point = key.public_key().public_numbers()
x, y = (base64url_encode(n.to_bytes(32, "big")).decode() for n in (point.x, point.y))
print(jwt.encode(claims, key, "ES256", {"jwk": {"kty": "EC", "crv": "P-256", "x": x, "y": y}})))",
                                          {service.sign(claims)});

    const auto content = JWT::decode_and_verify(theirs, std::bind_front(verify_with_embedded_jwk, cryptlib));
    EXPECT_EQ(std::get<JWT::Content>(content).claims,
              (Json{{"sub", claims.subject}, {"iat", 1000}, {"exp", 4'000'000'000}}));
    // The signature is valid, but for a key that is not the service's.
    EXPECT_THAT(service.verify(theirs), VariantWith<Error>(Error::invalid_parameter)) << "a stranger's key";
}

TEST_F(Es256, TheExampleOfRfc7515Verifies) {
    const Json header = R"({"alg": "ES256", "jwk": {"kty": "EC", "crv": "P-256",
        "x": "f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU", "y": "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0"}})"_json;
    const std::string input =
        "eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlL"
        "mNvbS9pc19yb290Ijp0cnVlfQ";
    const std::string signature =
        "DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q";
    // The signature covers the input and not the parsed header, so the patches below change the
    // key or algorithm without touching what was signed.
    EXPECT_EQ(verify_with_embedded_jwk(cryptlib, header, input, signature), Error::ok);
    EXPECT_EQ(verify_with_embedded_jwk(cryptlib, header, input + 'A', signature), Error::invalid_checksum);
    // 64 bytes take 86 characters, so one more makes the signature malformed and not merely wrong.
    EXPECT_EQ(verify_with_embedded_jwk(cryptlib, header, input, signature + 'A'), Error::invalid_parameter);

    for (const char* patch : {R"({"alg": "none"})", R"({"jwk": {"crv": "P-384"}})", R"({"jwk": {"x": "AAAA"}})",
                              R"({"jwk": {"y": 5}})", R"({"jwk": []})"}) {
        Json altered = header;
        // A merge patch replaces just the named members: the one for "x" keeps the other
        // coordinate and the curve, while the empty array replaces the whole key.
        altered.merge_patch(Json::parse(patch));
        EXPECT_EQ(verify_with_embedded_jwk(cryptlib, altered, input, signature), Error::invalid_parameter) << patch;
    }
}

TEST_F(Es256, TheServiceTakesBackOnlyItsOwnSoundTokens) {
    std::string token = service.sign(claims);
    EXPECT_THAT(service.verify(token), VariantWith<Auth_Token_Claims>(claims));
    // The first character always changes the decoded bytes. The last of the 86 carries just 2 of
    // its 6 bits, so a change there could be lost or make the text malformed.
    char& first_of_signature = token[token.rfind('.') + 1];
    first_of_signature = first_of_signature == 'A' ? 'B' : 'A';
    EXPECT_THAT(service.verify(token), VariantWith<Error>(Error::invalid_checksum));

    JWT swapped("HS256");
    swapped.header["jwk"] = public_key_to_jwk(keys.public_key);
    // The HMAC is correct for the bytes of the public key, but as that key is no secret it proves
    // nothing. The algorithm alone must lead to the refusal.
    const auto forged =
        swapped.sign(HMACSignVerifyFunction(HMAC_Algorithm::HS256, p256::export_public_key(keys.public_key)));
    EXPECT_THAT(service.verify(std::get<std::string>(forged)), VariantWith<Error>(Error::invalid_parameter));

    // Times before 1970 are accepted, and so is an expiry equal to the time of issue. An expiry
    // long past passes too, so verify() does not compare it with the clock.
    const Json sound{{"sub", claims.subject}, {"iat", -5}, {"exp", -5}};
    EXPECT_TRUE(std::holds_alternative<Auth_Token_Claims>(service.verify(signed_token(sound))));
    // In turn: expiry before issue, a fraction, a missing time (null removes a member in a merge
    // patch), a subject of the wrong form, two numbers too large, and claims that are no object.
    for (const char* patch : {R"({"exp": -6})", R"({"exp": 1.5})", R"({"iat": null})", R"({"sub": "someone"})",
                              R"({"exp": 18446744073709551615})", R"({"exp": 9223372036854775807})", "[]"}) {
        Json altered = sound;
        altered.merge_patch(Json::parse(patch));
        EXPECT_THAT(service.verify(signed_token(altered)), VariantWith<Error>(Error::invalid_parameter)) << patch;
    }
}

TEST_F(Es256, AKeyIdWinsOverAnEmbeddedKey) {
    // Each stub answers with its own code, which shows which of them was asked.
    const auto answering = [](unsigned code) { return [=](auto&&...) { return Error::from_code(code); }; };
    Known_Key_Verifier verifier;
    verifier.add_key(cryptlib, keys.public_key);
    verifier.add_key("abc", answering(11));
    verifier.add_key("abc", answering(12));
    EXPECT_THROW(verifier.add_key("", answering(13)), std::invalid_argument);

    Json header{{"alg", "ES256"}, {"jwk", public_key_to_jwk(keys.public_key)}};
    const std::string signature = base64url_encode(Bytes(64, 1));
    // Without an id the embedded key is looked up. It is known, so the signature gets checked and
    // fails.
    EXPECT_EQ(verifier.verify(header, "", signature), Error::invalid_checksum);
    header["kid"] = "abc";
    // The first verifier added for an id stays: 11 answers, not 12.
    EXPECT_EQ(verifier.verify(header, "", signature).code(), 11u);
    header["kid"] = 5;
    // An id that is no string does not fall back to the embedded key. Once a default verifier is
    // set, the same header goes there.
    EXPECT_EQ(verifier.verify(header, "", signature), Error::invalid_parameter);
    verifier.set_default_verifier(answering(14));
    EXPECT_EQ(verifier.verify(header, "", signature).code(), 14u);
}

} // namespace
} // namespace com::zentravox::jwx
