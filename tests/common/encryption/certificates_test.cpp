#include <gtest/gtest.h>

#include "common/encryption/certificates/certificate_data.hpp"
#include "support/hex.hpp"
#include "support/thrown.hpp"

namespace com::zentravox::test {
namespace {

using namespace zentravox3::certificates;
namespace zvxcert = zentravox3::zvxcert;
using enum ErrorCode;
using enum Certificate_Type;

constexpr std::time_t start = zvxcert::earliest_time + 0x100000;
constexpr std::time_t end = zvxcert::earliest_time + 0x200000;

Certificate request(Certificate_Type type, std::string name = {}, std::uint32_t sign_options = 0) {
    return {.cert_type = type, .valid_from = start, .valid_to = end, .sign_options = sign_options, .name = name};
}

class Certificates : public testing::Test {
protected:
    Certificates() {
        Ed25519::initialize({});
        Ed25519::create_keypair(root_public, root_private);
        root.set_public_key(root_public);
        Certificate_Data::create_from_root_key(root_private, root_public, authority);
    }
    ~Certificates() override { Ed25519::finalize(); }

    static Certificate_Data issue(const Certificate_Data& issuer, const Certificate& wanted) {
        Certificate_Data holder;
        EXPECT_EQ(issuer.create_from_this_and_new_cert(wanted, holder), OK);
        return holder;
    }

    static ErrorCode refusal(const Certificate_Data& issuer, const Certificate& wanted) {
        Certificate_Data holder;
        const ErrorCode error = issuer.create_from_this_and_new_cert(wanted, holder);
        EXPECT_FALSE(holder.is_assigned());
        return error;
    }

    /// The holder of a chain of three.
    Certificate_Data issue_through_intermediate() const {
        Certificate server = request(ZVX_SERVER, "s");
        server.server_byte = 0xAB;
        server.server_word = 0x01020304;
        const auto intermediate = issue(authority, request(INTERMEDIATE, "i", zvxcert::sign_option_bit(ZVX_SERVER)));
        return issue(issue(intermediate, server), request(EPHEMERAL_KEY));
    }

    ErrorCode reading(Byte_View bytes) const {
        ErrorCode error{};
        const Certificate_Chain chain(root, bytes.data(), static_cast<unsigned>(bytes.size()), error);
        EXPECT_EQ(chain.is_assigned(), error == OK);
        return error;
    }

    Public_Key root_public;
    Private_Key root_private;
    Root_Key root;
    Certificate_Data authority;
};

TEST_F(Certificates, AChainHasItsWireFormat) {
    const Certificate_Data holder = issue_through_intermediate();
    const auto point = [&](unsigned index) {
        Certificate_Checker checker;
        holder.get_certificate_checker(index, checker);
        return "00" + to_hex(checker.certificate_key().key);
    };
    const std::string times = "0010000000200000";
    Bytes bytes = holder.get_certificate_chain().serialized();
    EXPECT_EQ(to_hex(bytes), "01" + point(0) + "00" + times + "000000046900" + point(1) + "02" + times +
                                 "ab010203047300" + point(2) + "20" + times);

    auto room = static_cast<unsigned>(bytes.size() - 1);
    EXPECT_EQ(holder.serialize_certificate(bytes.data(), room), WRITE_BEYOND_EOF);
    EXPECT_EQ(authority.get_certificate_chain().serialized(), Bytes{1});
}

TEST_F(Certificates, APeerDerivesTheHoldersKeyFromEveryByte) {
    const Certificate_Data holder = issue_through_intermediate();
    Bytes bytes = holder.get_certificate_chain().serialized();
    const auto derived_key = [&] {
        ErrorCode error{};
        return Certificate_Data(root, bytes.data(), static_cast<unsigned>(bytes.size()), {}, {}, error)
            .get_public_key();
    };
    EXPECT_EQ(derived_key(), Ed25519::create_public_from_private_key(holder.get_private_key()));
    for (std::uint8_t& byte : bytes) {
        byte ^= 1;
        EXPECT_NE(derived_key(), holder.get_public_key()) << &byte - bytes.data();
        byte ^= 1;
    }
}

TEST_F(Certificates, ACopyCanBeWalkedFromEitherEndOrFromAKnownKey) {
    const Certificate_Data holder = issue_through_intermediate().clone();
    Certificate_Checker checker;
    ASSERT_EQ(holder.get_certificate_checker_from_end(2, checker), OK);
    EXPECT_EQ(checker.cert()->name, "i");
    EXPECT_EQ(holder.get_certificate_checker_from_end(3, checker), INDEX_OUT_OF_RANGE);
    EXPECT_EQ(holder.get_certificate_checker(3, checker), INDEX_OUT_OF_RANGE);

    std::vector<Public_Key> all, later;
    ASSERT_EQ(holder.get_public_keys(root, all), OK);
    ASSERT_EQ(holder.get_public_keys_with_hint(0, all.at(0), later), OK);
    EXPECT_EQ(later, (std::vector{all.at(1), holder.get_public_key()}));
    EXPECT_EQ(holder.get_public_keys_with_hint(3, all.at(0), later), INDEX_OUT_OF_RANGE);
    EXPECT_EQ(holder.get_public_keys(Root_Key(), all), INVALID_KEY);
}

TEST_F(Certificates, ReadingChecksFormRightsAndWindows) {
    const std::string key(66, '0');
    const std::string times = "0000001000000020";
    const std::string ephemeral = key + "20" + times;
    const std::string website = key + "01" + times + "00";
    const auto intermediate = [&](const char* options) { return key + "00" + times + options + "00"; };
    const auto repeated = [](const std::string& text, int count) {
        std::string all;
        while (count-- > 0) all += text;
        return all;
    };
    const std::pair<std::string, ErrorCode> cases[]{
        {"", READ_BEYOND_EOF},
        {"01", OK},
        {"02", VERSION},
        {"0101" + ephemeral.substr(2), INVALID_KEY},
        {"01" + key + "05" + times, INVALID},
        {"01" + key + "200000002000000010", INVALID_DATE},
        {"01" + key + "01" + times + repeated("61", 85) + "00", OK},
        {"01" + key + "01" + times + repeated("61", 86) + "00", INVALID},
        {"01" + website + ephemeral, OK},
        {"01" + website + website, INVALID},
        {"01" + ephemeral + website, INVALID},
        {"01" + intermediate("00000002") + website, OK},
        {"01" + intermediate("fffffffd") + website, INVALID},
        {"01" + website + key + "200000001000000021", INVALID_DATE},
        {"01" + website + key + "200000000f00000020", INVALID_DATE},
        {"01" + repeated(ephemeral, 8), OK},
        {"01" + repeated(ephemeral, 9), INVALID},
    };
    for (const auto& [hex, error] : cases) EXPECT_EQ(reading(from_hex(hex)), error) << hex;

    const Bytes server = from_hex("01" + key + "02" + times + "ab010203047300");
    for (std::size_t size = 2; size < server.size(); ++size) {
        EXPECT_EQ(reading(Byte_View(server).first(size)), READ_BEYOND_EOF) << size;
    }
}

TEST_F(Certificates, AnIssuerStaysWithinItsRights) {
    const auto issuer = issue(authority, request(INTERMEDIATE, "i", zvxcert::sign_option_bit(WEBSITE)));
    EXPECT_EQ(refusal(issuer, request(CODE)), UNAUTHORIZED);
    EXPECT_EQ(refusal(issue(issuer, request(WEBSITE)), request(WEBSITE)), UNAUTHORIZED);
    EXPECT_EQ(refusal(issuer, request(Certificate_Type{5})), INVALID);
    EXPECT_EQ(refusal(issuer, {.valid_from = start, .valid_to = end + 1}), INVALID_DATE);
    EXPECT_EQ(refusal(authority, {.valid_from = end, .valid_to = start}), INVALID_DATE);
    EXPECT_EQ(refusal(authority, {.valid_from = 0, .valid_to = end}), INVALID_DATE);

    const Certificate_Data without_private_key(root, issuer.get_certificate_chain().clone(), {}, {});
    EXPECT_EQ(refusal(without_private_key, request(EPHEMERAL_KEY)), INVALID_TYPE);

    Certificate_Data holder = authority;
    for (unsigned i = 0; i < zvxcert::max_chain_length; ++i) holder = issue(holder, request(EPHEMERAL_KEY));
    EXPECT_EQ(refusal(holder, request(EPHEMERAL_KEY)), INDEX_OUT_OF_RANGE);
    EXPECT_THROW_TEXT(authority.create_from_this_and_new_cert(request(TOKEN), holder), std::logic_error,
                      "newKeyChain is already assigned");
}

TEST_F(Certificates, ARequesterKeepsItsScalarToItself) {
    Public_Key requester;
    Private_Key own_scalar;
    Ed25519::create_keypair(requester, own_scalar);
    Certificate_Data holder;
    ErrorCode error{};
    do {
        Certificate_Chain chain;
        Reconstruction_Data reconstruction;
        ASSERT_EQ(authority.sign_cert(requester, request(TOKEN), chain, reconstruction), OK);
        error =
            authority.create_from_other_signed_certificate_chain(own_scalar, reconstruction, std::move(chain), holder);
    } while (error == UNABLE_TO_CREATE_VALID_KEY);

    Public_Key derived;
    ASSERT_EQ(holder.get_last_public_key(root, derived), OK);
    EXPECT_EQ(derived, Ed25519::create_public_from_private_key(holder.get_private_key()));
}

TEST_F(Certificates, ALongNameIsCutBetweenCharacters) {
    const auto stored = [&](const std::string& name) {
        const Certificate_Data holder = issue(authority, request(CODE, name));
        Certificate_Checker checker;
        holder.get_certificate_checker(0, checker);
        return checker.cert()->name;
    };
    EXPECT_EQ(stored(std::string(70, 'a')), std::string(63, 'a'));
    EXPECT_EQ(stored(std::string(62, 'a') + "\xC3\xA4"), std::string(62, 'a'));
}

TEST_F(Certificates, AnEphemeralWindowIsCentredAndClipped) {
    const Certificate_Data server = issue(authority, request(ZVX_SERVER));
    using Window = std::pair<std::time_t, std::time_t>;
    const auto window_of = [](const Certificate_Data& holder) {
        Window window;
        holder.get_valid_time(window.first, window.second);
        return window;
    };
    const std::pair<std::time_t, Window> cases[]{
        {start + 5000, {start + 4500, start + 5501}},
        {start + 100, {start, start + 601}},
        {end, {end - 500, end}},
    };
    for (const auto& [now, window] : cases) {
        Certificate_Data ephemeral;
        EXPECT_EQ(server.create_ephemeral_certificate_in_range(1001, ephemeral, now), OK);
        EXPECT_EQ(window_of(ephemeral), window);
    }
    Certificate_Data ephemeral;
    EXPECT_EQ(server.create_ephemeral_certificate_in_range(1001, ephemeral, end + 1), EXPIRED);
    EXPECT_EQ(authority.create_ephemeral_certificate_in_range(1001, ephemeral, start), INDEX_OUT_OF_RANGE);
    EXPECT_EQ(authority.create_ephemeral_certificate(3600, ephemeral, start), OK);
    EXPECT_EQ(window_of(ephemeral), Window(start, start + 3600));
}

TEST_F(Certificates, EachPartOfARootKeyIsSetOnce) {
    Root_Key fresh;
    Public_Key key = root_public;
    EXPECT_EQ(fresh.get_public_key(key), INVALID_KEY);
    EXPECT_FALSE(key.is_assigned());
    EXPECT_EQ(fresh.set_private_key({}), INVALID_KEY);
    EXPECT_EQ(fresh.set_private_key(root_private), OK);
    EXPECT_EQ(fresh.get_public_key(key), OK);
    EXPECT_EQ(key, root_public);
    EXPECT_EQ(fresh.set_public_key(root_public), EXISTS);
    EXPECT_EQ(fresh.set_private_key(root_private), EXISTS);
}

TEST(Certificate_Check, MatchesHosts) {
    const std::tuple<const char*, const char*, ErrorCode> cases[]{
        {"*.b.c", "a.b.c", OK},
        {"*.b.c", "x.y.b.c", OK},
        {"*.b.c", "b.c", ADDRESS_NOMATCH},
        {"*.b.c", ".b.c", ADDRESS_NOMATCH},
        {"*.b.c", "aab.c", ADDRESS_NOMATCH},
        {"*.", "a.", ADDRESS_NOMATCH},
        {"b.c", "b.c", OK},
        {"b.c", "a.b.c", ADDRESS_NOMATCH},
        {"b.c", "B.c", ADDRESS_NOMATCH},
    };
    for (const auto& [name, host, result] : cases) {
        EXPECT_EQ(check_website_url(request(WEBSITE, name), host), result) << name << ' ' << host;
    }
    EXPECT_EQ(check_website_url(request(CODE, "b.c"), "b.c"), INVALID_TYPE);
}

TEST(Certificate_Check, TheWindowExcludesItsEnd) {
    const Certificate certificate = request(TOKEN);
    EXPECT_EQ(check_time(certificate, start - 1, 0, 0), NOT_VALID_YET);
    EXPECT_EQ(check_time(certificate, start, 0, 0), OK);
    EXPECT_EQ(check_time(certificate, end - 1, 0, 0), OK);
    EXPECT_EQ(check_time(certificate, end, 0, 0), EXPIRED);
    EXPECT_EQ(check_time(certificate, start - 1, -1, 0), OK);
    EXPECT_EQ(check_time(certificate, end, 0, 1), OK);
}

TEST(Certificate_Error, IsThrownByName) {
    EXPECT_THROW_TEXT(throw_error(INDEX_OUT_OF_RANGE), std::out_of_range, "INDEX_OUT_OF_RANGE");
    EXPECT_THROW_TEXT(throw_error(INVALID_DATE), std::runtime_error, "INVALID_DATE");
    EXPECT_THROW_TEXT(throw_error(ErrorCode{107}), std::runtime_error, "unknown ERROR");
}

} // namespace
} // namespace com::zentravox::test
