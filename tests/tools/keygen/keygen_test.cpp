/*
 * These tests run the `zvx_keygen` program as a separate process and judge the files it leaves.
 * For every test, `SetUp` creates a fresh key set in a temporary folder. Its keys are then tried
 * against those built into this program: each set must work with itself and fail with the other.
 * The remaining tests look at file permissions, secret lengths and the refusal to write over a
 * set.
 */
#include <gtest/gtest.h>

#include "common/encryption/crypt.hpp"
#include "crypto_backend/base64.hpp"
#include "server/keys/server_keys.hpp"
#include "support/hex.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;
namespace ed25519 = zentravox3::ed25519;
using namespace zentravox3::certificates;

Run_Result keygen(std::vector<std::string> arguments) {
    // `arguments` is the function's own copy, so the program's path can be put in front without
    // changing the caller's list.
    arguments.insert(arguments.begin(), build_folder() / "bin/zvx_keygen");
    return run(arguments);
}

/// Plays a handshake: the server signs with a new ephemeral key, and a client that knows only `root` checks it.
bool convinces(const Certificate_Data& server, const Root_Key& root) {
    const Byte_View message = bytes_of("a challenge");
    Certificate_Data ephemeral;
    // EXPECT stands here because ASSERT returns without a value, which a function returning bool
    // does not allow.
    EXPECT_EQ(server.create_ephemeral_certificate_in_range(43200, ephemeral), ErrorCode::OK);
    ed25519::Signature_t signature;
    sign(signature, message.data(), message.size(), ephemeral.get_public_key().key, ephemeral.get_private_key().key);
    const Bytes chain = ephemeral.get_certificate_chain().serialized();

    ErrorCode error{};
    const Certificate_Data seen(root, chain.data(), static_cast<unsigned>(chain.size()), {}, {}, error);
    // The error is tested first, so the key from a chain that `root` does not support is never
    // used for verifying.
    return !error && verify(signature, message.data(), message.size(), seen.get_public_key().key) == ErrorCode::OK;
}

bool signs(const std::string& signature, const std::string& message, const ed25519::Public_Key_t& key) {
    const auto bytes = Byte_Reader(zentravox3::voxnative_crypto::Base64::decode(signature)).array<64>();
    return verify(bytes, bytes_of(message).data(), message.size(), key) == ErrorCode::OK;
}

class Keygen : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test reads a set that was not
    // made.
    void SetUp() override { ASSERT_EQ(keygen({"create", set}).status, 0); }

    template <typename Key>
    Key read_key(const char* name) const {
        return array_from_hex<Key>(read_file(set / name));
    }

    const Temp_Folder folder;
    // `set` is built from `folder` and must stay below it. Neither "new" nor "keys" exists yet, so
    // the program has to create both levels.
    const fs::path set = folder / "new/keys";
};

TEST_F(Keygen, AServerConvincesOnlyTheClientsOfItsOwnSet) {
    const Root_Key fresh_root{Public_Key(read_key<ed25519::Public_Key_t>("root_public.hex"))};
    const Bytes chain = from_hex(read_file(set / "server_chain.hex"));
    ErrorCode error{};
    const Certificate_Data fresh_server(fresh_root, chain.data(), static_cast<unsigned>(chain.size()),
                                        Private_Key(read_key<ed25519::Private_Key_t>("server_private.hex")), {}, error);
    ASSERT_EQ(error, ErrorCode::OK);

    EXPECT_TRUE(convinces(server::keys::server_certificate(), get_zentravox_root_key()));
    EXPECT_TRUE(convinces(fresh_server, fresh_root));
    // The crossed pairs must fail. Without them, a check that accepts any chain would pass too.
    EXPECT_FALSE(convinces(server::keys::server_certificate(), fresh_root));
    EXPECT_FALSE(convinces(fresh_server, get_zentravox_root_key()));
}

TEST_F(Keygen, AVersionSignatureHoldsOnlyWithinItsSet) {
    const auto fresh_key = read_key<ed25519::Public_Key_t>("version_public.hex");
    // Platform and version are joined without a separator, just as "Web" and "2.0" are signed as
    // "Web2.0" below.
    const std::string built = Crypt::getVersionPlatform() + Crypt::getFullVersionString();
    EXPECT_TRUE(signs(Crypt::getVersionSignString(), built, server::keys::version_verification_key()));
    EXPECT_FALSE(signs(Crypt::getVersionSignString(), built, fresh_key));

    EXPECT_TRUE(signs(keygen({"sign-version", set, "Web", "2.0"}).output, "Web2.0", fresh_key));
    // The parent folder holds no version key, so signing there must end with an error.
    EXPECT_NE(keygen({"sign-version", folder.path(), "Web", "2.0"}).status, 0);
}

TEST_F(Keygen, SecretsAreForTheOwnerAlone) {
    for (const char* name : {"root_private.hex", "version_private.hex", "server_private.hex", "pre_exchange.txt",
                             "identity_scramble.txt", "web_login_private.hex"}) {
        // The comparison is exact: one more permission bit for anyone fails it.
        EXPECT_EQ(fs::status(set / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    }
    // The position of the first line break equals the length of the secret before it.
    EXPECT_EQ(read_file(set / "pre_exchange.txt").find('\n'), 68U);
    EXPECT_EQ(read_file(set / "identity_scramble.txt").find('\n'), 128U);
}

TEST_F(Keygen, NeverTouchesASetEvenAnIncompleteOne) {
    const std::string before = read_file(set / "server_private.hex");
    // With one file gone, the others must still block creation, and the gap must not be filled
    // either.
    fs::remove(set / "root_public.hex");
    EXPECT_NE(keygen({"create", set}).status, 0);
    EXPECT_EQ(read_file(set / "server_private.hex"), before);
    EXPECT_FALSE(fs::exists(set / "root_public.hex"));
}

} // namespace
} // namespace com::zentravox::test
