#include "server/net/key_agreement.hpp"

#include <gtest/gtest.h>

#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/encryption/crypt.hpp"
#include "common/encryption/key_manager.hpp"
#include "server/keys/server_keys.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::server::net {
namespace {

using namespace std::chrono_literals;
namespace certificates = zentravox3::certificates;

std::string item(std::string_view name, Byte_View value) {
    return " " + ParameterBuilder().add(name, Crypt::encodeBase64(value)).getResult();
}

struct Key_Agreement_Steps : testing::Test {
    Key_Agreement_Steps() {
        agreement.store().set_credentials(server, keys::server_certificate());
        agreement.allow_ciphers(cipher_bit(Protocol_Encryption_Cipher::AES_128));
        certificates::Private_Key unused;
        certificates::Ed25519::create_keypair(ek, unused);
    }

    /// On a new connection.
    Error begin(const std::string& parameters) {
        connection.emplace(Role::server);
        std::string answer;
        const Error error = agreement.begin(*connection, ParameterParser("clientinitiv" + parameters), answer);
        offer.setParameters(answer);
        return error;
    }

    std::string proof(KeyManager& signer, Byte_View key, Byte_View rest) {
        Bytes message;
        Byte_Writer(message).bytes(key).bytes(rest);
        return item("proof", signer.sign(message.data(), message.size()));
    }

    Error clientek(Byte_View key, KeyManager& signer) {
        const Bytes beta = Crypt::decodeBase64(offer.getParamValue("beta"), 54).value();
        return clientek(item("ek", key) + proof(signer, key, beta));
    }

    Error clientek(const std::string& parameters) {
        return agreement.processClientEK(*connection, ParameterParser("clientek" + parameters), {2, 0});
    }

    Error clientivxalpha(Byte_View key, KeyManager& signer, std::int64_t ahead) {
        const std::uint64_t time = DateTimeHelper::getTimestamp(clock) + static_cast<std::uint64_t>(ahead);
        Bytes date;
        Byte_Writer(date).big_endian(time);
        return clientivxalpha(concat(item("epsilon", key), proof(signer, key, date), " time=", time));
    }

    Error clientivxalpha(const std::string& parameters) {
        return agreement.processClientIVXAlpha(*connection, ParameterParser("clientivxalpha" + parameters), {2, 0});
    }

    test::Manual_Clock clock;
    test::Log_Capture log;
    KeyManager server{RandomNumberTSPWrapper::getRandomNumber()};
    KeyManager client{RandomNumberTSPWrapper::getRandomNumber()};
    // Of this test's own: what another left in the shared one would depend on the order of the tests.
    Log_Throttle certificate_errors{std::chrono::seconds(60)};
    Key_Agreement agreement{clock, {}, certificate_errors};
    std::optional<Connection> connection;
    ParameterParser offer;
    certificates::Public_Key ek;
    const std::string alpha = item("alpha", Bytes(10));
    const std::string omega = " " + ParameterBuilder().add("omega", client.getPublicKey()).getResult();
    const std::string ed25519 = alpha + omega;
    const std::string x25519 = alpha + omega + " a=1";
};

TEST_F(Key_Agreement_Steps, ARequestIsCheckedParameterByParameter) {
    const std::pair<std::string, Error> cases[]{
        {ed25519, Error::ok},
        {alpha, Error::parameter_not_found},
        {omega + " a=1", Error::parameter_not_found},
        {item("alpha", Bytes(9)) + omega, Error::invalid_parameter},
        {item("alpha", Bytes(11)) + omega + " a=1", Error::invalid_parameter},
        {" alpha=%%%" + omega, Error::invalid_parameter},
        {ed25519 + " c=1", Error::invalid_parameter},
        {ed25519 + " c=x", Error::invalid_parameter},
        {ed25519 + " a=0", Error::invalid_parameter},
        {x25519 + " c=2", Error::invalid_parameter},
        {x25519 + " c=0", Error::ok},
    };
    for (const auto& [parameters, outcome] : cases) EXPECT_EQ(begin(parameters), outcome) << parameters;
    EXPECT_EQ(connection->get_protocol_encryption_cipher(), Protocol_Encryption_Cipher::AES_256);
    EXPECT_EQ(connection->login_state(), Login_State::answered);
}

TEST_F(Key_Agreement_Steps, AGoodClientekSucceedsOnce) {
    begin(ed25519);
    EXPECT_EQ(clientek(item("ek", ek.key)), Error::parameter_not_found);
    EXPECT_EQ(clientek(ek.key, client), Error::ok);
    EXPECT_EQ(connection->login_state(), Login_State::keys_set);
    EXPECT_EQ(connection->getPublicKey(), client.getPublicKey());
    EXPECT_EQ(clientek(ek.key, client), Error::connection_lost);
}

TEST_F(Key_Agreement_Steps, NoFlawedAnswerGivesKeys) {
    const Bytes short_key(31, 9);
    const std::pair<std::string, std::function<Error()>> cases[]{
        {ed25519, [&] { return clientek(ek.key, server); }},
        {ed25519, [&] { return clientek(short_key, client); }},
        {ed25519, [&] { return clientek(Bytes(32), client); }},
        {ed25519, [&] { return clientek(item("ek", ek.key) + proof(client, ek.key, Bytes(54))); }},
        {ed25519, [&] { return clientek(item("ek", ek.key) + " proof=*"); }},
        {ed25519, [&] { return clientek(" ek=A proof"); }},
        {ed25519, [&] { return clientivxalpha(ek.key, client, 0); }},
        {alpha + " omega=AAAA", [&] { return clientek(ek.key, client); }},
        {x25519, [&] { return clientivxalpha(ek.key, server, 0); }},
        {x25519, [&] { return clientivxalpha(short_key, client, 0); }},
        {x25519, [&] { return clientivxalpha(item("epsilon", ek.key) + " proof=AAAA time=soon"); }},
        {x25519, [&] { return clientek(ek.key, client); }},
        {alpha + " omega a=1", [&] { return clientivxalpha(ek.key, client, 0); }},
    };
    for (const auto& flawed : cases) {
        SCOPED_TRACE(&flawed - cases);
        ASSERT_EQ(begin(flawed.first), Error::ok);
        EXPECT_EQ(flawed.second(), Error::connection_lost);
        EXPECT_FALSE(connection->isCryptoInitComplete());
    }
}

TEST_F(Key_Agreement_Steps, TheClientsClockMayBeTwelveHoursOff) {
    for (const int ahead : {-43201, -43200, 43200, 43201}) {
        begin(x25519);
        EXPECT_EQ(clientivxalpha(ek.key, client, ahead).code(), std::abs(ahead) > 43200 ? 1039U : 0U) << ahead;
    }
    EXPECT_TRUE(log.contains("client server time difference too large - abort connection"));
}

TEST_F(Key_Agreement_Steps, OffersShareTheirKeysForOneSecond) {
    begin(x25519);
    const ParameterParser first = offer;
    for (const bool is_shared : {true, false}) {
        clock.advance(is_shared ? 1000ms : 1ms);
        begin(x25519);
        EXPECT_EQ(offer.getParamValue("l") == first.getParamValue("l"), is_shared);
        EXPECT_EQ(offer.getParamValue("epsilon") == first.getParamValue("epsilon"), is_shared);
        EXPECT_NE(offer.getParamValue("beta"), first.getParamValue("beta"));
    }
}

TEST_F(Key_Agreement_Steps, AMissingCertificateIsLoggedEachTimeAndAnExpiredOneOnceAMinute) {
    certificates::Certificate_Data short_lived;
    const auto now = static_cast<std::time_t>(DateTimeHelper::getTimestamp(clock));
    const certificates::Certificate request{.valid_from = now - 100, .valid_to = now - 50};
    ASSERT_EQ(keys::server_certificate().create_from_this_and_new_cert(request, short_lived),
              certificates::ErrorCode::OK);
    agreement.store().set_credentials(server, short_lived);
    for (const auto& [pause, lines] : {std::pair{0s, 1U}, {60s, 1U}, {1s, 2U}}) {
        clock.advance(pause);
        EXPECT_EQ(begin(ed25519), Error::connection_lost);
        EXPECT_EQ(log.records().size(), lines);
    }
    EXPECT_TRUE(log.contains("EXPIRED"));

    agreement.store().set_credentials(server, {});
    EXPECT_EQ(begin(ed25519), Error::connection_lost);
    EXPECT_EQ(begin(x25519), Error::connection_lost);
    EXPECT_EQ(log.records().size(), 4U);
}

} // namespace
} // namespace com::zentravox::server::net
