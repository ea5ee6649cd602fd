#include "common/encryption/identity.hpp"

#include <gtest/gtest.h>

#include "common/encryption/crypt.hpp"
#include "common/encryption/keys/shared_keys.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

class Identity : public testing::Test {
protected:
    const KeyManager keys{RandomNumberTSPWrapper::getRandomNumber()};
    std::uint64_t counter = 0;
    std::unique_ptr<KeyManager> loaded;
};

// Users keep these texts for years, so a second implementation pins the format.
TEST_F(Identity, IsScrambledAsPythonDoesIt) {
    constexpr const char* script = R"(
import base64, hashlib, sys
text, scramble = bytearray(sys.argv[1].encode()), sys.argv[2].encode()
for i in range(100): text[i] ^= scramble[i]
for i, byte in enumerate(hashlib.sha1(text[20:].split(b"\0")[0]).digest()): text[i] ^= byte
print("42V" + base64.b64encode(text).decode(), end="")
)";
    EXPECT_EQ(createIdentityString(keys.getKeyPair(), 42),
              run({python(), "-c", script, keys.getKeyPair(), std::string(keys::identity_scramble)}).output);
}

// Most, but not all, key pairs scramble to a text with a zero byte in it.
TEST_F(Identity, ReadsBackWhatWasWritten) {
    for (std::uint64_t i = 0; i < 20; ++i) {
        const std::string pair = KeyManager(RandomNumberTSPWrapper::getRandomNumber()).getKeyPair();
        ASSERT_TRUE(isValidIdentity(createIdentityString(pair, UINT64_MAX - i), counter, loaded));
        EXPECT_EQ(counter, UINT64_MAX - i);
        EXPECT_EQ(loaded->getKeyPair(), pair);
    }
}

TEST_F(Identity, RefusesEverythingElse) {
    const std::string body = createIdentityString(keys.getKeyPair(), 1).substr(1);
    const auto of_size = [](std::size_t size) { return "1V" + Crypt::encodeBase64(Bytes(size, 0xEE)); };
    const std::string texts[]{
        "",
        "1",
        "1V",
        "1V****",
        body,
        'x' + body,
        "-1" + body,
        " 1" + body,
        "18446744073709551616" + body,
        of_size(1),
        of_size(20),
        of_size(21),
        of_size(2048),
        of_size(2049),
        '1' + body.substr(0, body.size() - 4),
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(isValidIdentity(text, counter, loaded)) << text;
        EXPECT_EQ(loaded, nullptr);
    }
}

} // namespace
} // namespace com::zentravox::test
