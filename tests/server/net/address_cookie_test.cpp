#include "server/net/address_cookie.hpp"

#include <gtest/gtest.h>

#include "support/hex.hpp"
#include "support/log_capture.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::server::net {
namespace {

using Form = AddressCookieGenerator::Form;
using test::endpoint;

/// Prints the cookie of 192.0.2.1:5000 and 0x01020304, then a sealed secret and its tag for [2001:db8::1]:5000.
constexpr const char* reference = R"(
import hashlib, socket, sys
from Cryptodome.Cipher import AES
from Cryptodome.Util import Counter
processor = sys.argv[1] == "1"
keys = bytes(range(32 if processor else 26))
def tag(message):
    if not processor: digest = hashlib.sha1(keys[:10] + message).digest()
    else: digest = AES.new(keys[:16], AES.MODE_CBC, bytes(16)).encrypt(message + bytes(-len(message) % 16))[-16:] + bytes(4)
    return bytes([digest[0] & 0xF8 | 1]) + digest[1:]
print((tag(bytes([192, 0, 2, 1, 0x13, 0x88, 4, 3, 2, 1]))[:16] + bytes([4, 3, 2, 1])).hex())
counter = Counter.new(128, initial_value=0xFFFF, little_endian=True)
secret = AES.new(keys[-16:], AES.MODE_CTR, counter=counter).encrypt(b"s" * 41)
print(secret.hex())
print(tag(socket.inet_pton(socket.AF_INET6, "2001:db8::1") + b"\x13\x88plain" + secret).hex())
)";

struct Address_Cookie : testing::TestWithParam<Form> {
    void SetUp() override {
        if (GetParam() == Form::processor && !cpu_aes_supported()) GTEST_SKIP() << "no AES instructions";
        // The first slot to be filled is 1, and so has the bytes 0, 1, 2 and so on.
        generator.emplace(GetParam(), [next = 0](Byte_Span key) mutable {
            for (auto& byte : key) byte = static_cast<std::uint8_t>(next++ % 251);
        });
    }

    AddressCookie cookie(int slot, const ZV_Endpoint_Both& peer, std::uint32_t value = 0x01020304) {
        AddressCookie made;
        EXPECT_EQ(generator->makeCookie(slot, *peer.data(), value, made), Error::ok);
        return made;
    }

    std::optional<AddressCookieGenerator> generator;
    const ZV_Endpoint_Both v4 = endpoint("192.0.2.1", 5000);
    const ZV_Endpoint_Both v6 = endpoint("2001:db8::1", 5000);
    Bytes plain = to_bytes(bytes_of("plain"));
    Bytes secret = Bytes(41, 's');
    const AddressCookieGenerator::Sealed data{plain, secret, {0xFF, 0xFF}};
    AddressCookie tag;
};

INSTANTIATE_TEST_SUITE_P(Forms, Address_Cookie, testing::Values(Form::processor, Form::software));

TEST_P(Address_Cookie, AgreesWithPython) {
    ASSERT_EQ(generator->sealData(1, *v6.data(), data, tag), Error::ok);
    const auto expected = test::run({test::python(), "-c", reference, GetParam() == Form::processor ? "1" : "0"});
    EXPECT_EQ(test::to_hex(cookie(1, v4).bytes) + "\n" + test::to_hex(secret) + "\n" + test::to_hex(tag.bytes) + "\n",
              expected.output);
    EXPECT_EQ(cookie(1, v4).slot(), 1);
    EXPECT_EQ(cookie(1, v4).value(), 0x01020304U);
}

TEST_P(Address_Cookie, LivesUntilItsSlotIsRenewedOnTheEightiethTick) {
    const int slot = generator->currentSlot();
    const AddressCookie made = cookie(slot, v4);
    for (int tick = 1; tick <= 80; ++tick) {
        generator->tick();
        EXPECT_EQ(cookie(slot, v4) == made, tick < 80) << tick;
    }
}

TEST_P(Address_Cookie, ASealOpensOnlyUnchangedAndForItsPeer) {
    ASSERT_EQ(generator->sealData(3, *v4.data(), data, tag), Error::ok);
    const Bytes sealed = secret;
    for (const Byte_Span part : {Byte_Span(plain), Byte_Span(secret), Byte_Span(tag.bytes)}) {
        for (auto& byte : part) {
            byte ^= 0x10;
            EXPECT_EQ(generator->openData(3, *v4.data(), data, tag), Error::failed_connection_initialization);
            byte ^= 0x10;
        }
    }
    for (const auto& stranger : {endpoint("192.0.2.1", 5001), endpoint("192.0.2.2", 5000), v6}) {
        EXPECT_EQ(generator->openData(3, *stranger.data(), data, tag), Error::failed_connection_initialization);
    }
    EXPECT_EQ(secret, sealed);
    EXPECT_EQ(generator->openData(3, *v4.data(), data, tag), Error::ok);
    EXPECT_EQ(secret, Bytes(41, 's'));
}

TEST_P(Address_Cookie, AnAddressOfAnotherFamilyIsAnError) {
    const test::Log_Capture log;
    EXPECT_EQ(generator->makeCookie(0, sockaddr{.sa_family = AF_UNIX}, 0, tag),
              Error::failed_connection_initialization);
    EXPECT_TRUE(log.contains("Sockaddr with invalid family 1"));
}

} // namespace
} // namespace com::zentravox::server::net
