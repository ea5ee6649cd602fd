#include "common/encryption/crypt.hpp"

#include <gmock/gmock.h>

#include <future>

#include "common/encryption/random_number.hpp"
#include "support/hex.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {
namespace {

using testing::MatchesRegex;

TEST(Crypt, HashesWithSha1) {
    EXPECT_EQ(Crypt::getHashValue("abc"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    EXPECT_EQ(Crypt::getHashValue(nullptr, 0), "");
    EXPECT_EQ(to_hex(Crypt::getPlainHashValue({})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Crypt, Base64SkipsStrayCharactersButNeedsWholeGroups) {
    EXPECT_EQ(Crypt::encodeBase64({}), "");
    EXPECT_EQ(Crypt::decodeBase64("Zm9v\nYg==", 4), to_bytes(bytes_of("foob")));
    EXPECT_EQ(Crypt::decodeBase64("Z*m9v", 3), to_bytes(bytes_of("foo")));
    for (const std::string_view text : {"", "Zm9", "Zm9vY", "Zg==Zm9v", "Z===", "Zm9vYmFy", "Zm9v           "}) {
        EXPECT_EQ(Crypt::decodeBase64(text, 4), std::nullopt) << text;
    }
    EXPECT_EQ(Crypt::decodeBase64("Zm9v", 0), std::nullopt);
}

TEST(Crypt, SpellsUniqueIdentifiers) {
    const auto identifier = [](std::size_t size) {
        Bytes bytes(size);
        bytes.front() = 0x1F;
        return Crypt::encodeBase64(bytes);
    };
    Error error;
    EXPECT_EQ(Crypt::base64EncodedHashToFileName(identifier(20), error), "bp" + std::string(38, 'a'));
    EXPECT_EQ(error, Error::ok);
    EXPECT_EQ(Crypt::base64EncodedHashToFileName(identifier(19), error), "");
    EXPECT_EQ(error, Error::convert_error);

    EXPECT_EQ(Crypt::unique_id_to_hex(identifier(20)).text, "1f" + std::string(38, '0'));
    EXPECT_EQ(Crypt::unique_id_to_hex(identifier(21)).error, Error::invalid_parameter);
    EXPECT_EQ(Crypt::unique_id_to_hex("abc").error, Error::undefined_error);

    EXPECT_TRUE(Crypt::matches_sha1_base64(identifier(20)));
    for (const auto& text :
         {identifier(19), identifier(21), identifier(20).substr(1), '-' + identifier(20).substr(1)}) {
        EXPECT_FALSE(Crypt::matches_sha1_base64(text)) << text;
    }
}

TEST(Security_Level, AgreesWithHashlib) {
    constexpr const char* script = R"(
import hashlib
for counter in range(1, 3000):
    digest = int.from_bytes(hashlib.sha1(b"a key%d" % counter).digest(), "little")
    print((digest & -digest).bit_length() - 1)
)";
    std::istringstream levels(run({python(), "-c", script}).output);
    std::uint64_t counter = 0;
    std::uint64_t first_of_level_9 = 0;
    for (int level = 0; levels >> level;) {
        ++counter;
        ASSERT_EQ(Crypt::getHashCashQuality("a key", counter), static_cast<unsigned>(level)) << counter;
        ASSERT_TRUE(Crypt::verifyHashCash("a key", counter, level));
        ASSERT_FALSE(Crypt::verifyHashCash("a key", counter, level + 1));
        if (level >= 9 && first_of_level_9 == 0) first_of_level_9 = counter;
    }
    ASSERT_NE(first_of_level_9, 0U);
    EXPECT_EQ(Crypt::getHashCashOffset("a key", 0, 9), first_of_level_9);
    EXPECT_EQ(Crypt::getHashCashOffset("a key", first_of_level_9, 9), first_of_level_9);
    EXPECT_EQ(Crypt::getHashCashOffset("a key", 0, 0), 1U);
}

TEST(Security_Level, AHopelessSearchCanBeAborted) {
    auto search = std::async(std::launch::async, [] { return Crypt::getHashCashOffset("a key", 0, 200); });
    // A search that has yet to start forgets the request.
    do {
        Crypt::abortHashCashCalculation();
    } while (search.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready);
    EXPECT_FALSE(Crypt::verifyHashCash("a key", search.get(), 200));
    EXPECT_TRUE(Crypt::verifyHashCash("a key", Crypt::getHashCashOffset("a key", 0, 8), 8));
}

TEST(Crypt, PasswordsAreSafeInAPath) {
    RandomNumber generator;
    for (int i = 0; i < 50; ++i) {
        EXPECT_THAT(Crypt::generateRandomPassword(&generator, 40), MatchesRegex("[A-Za-z0-9+]{40}"));
    }
    EXPECT_EQ(Crypt::generateRandomPassword(&generator, 1).size(), 1U);
}

TEST(Crypt, TellsTheVersion) {
    EXPECT_EQ(Crypt::getFullVersionString(),
              Crypt::getVersionString() + " [Build: " + std::to_string(Crypt::getVersionNumber()) + "]");
    const auto date = run({"date", "-u", "-d", '@' + std::to_string(Crypt::getVersionNumber()), "+%F %T) SDK"}).output;
    EXPECT_EQ(Crypt::getVerboseVersionString() + '\n', "Zentravox Server " + Crypt::getVersionString() + " (" + date);
}

TEST(Crypt, UnobfuscatesOnlyWholePairsWithinItsKey) {
    EXPECT_NE(Crypt::unobfuscateString(std::string(514, 'a')), "");
    EXPECT_EQ(Crypt::unobfuscateString(std::string(516, 'a')), "");
    EXPECT_EQ(Crypt::unobfuscateString("aaa"), "");
}

} // namespace
} // namespace com::zentravox::test
