/*
 * Checks the host's own edits, which are staged with the set calls and take effect with a flush.
 * Staged values for the server, a client or a channel are validated, compared with the current
 * ones and announced to the clients, whose received lines serve as evidence next to the properties
 * read back. Errors can come from either step, so several tests tell a refused set from a refused
 * flush. Passwords are set in plain text here and hashed on the way, by default or by the host.
 */
#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

class Host_Edits : public Running_Server {
protected:
    // The result of staging is not looked at. A value refused there would show up as
    // invalid_parameter_count, the error of a flush with nothing staged.
    Error edit_server(std::size_t property, const std::string& value) {
        server->setVirtualServerVariableAsString(property, value);
        return server->flushVirtualServerVariable();
    }
};

TEST_F(Host_Edits, AStageBelongsToOneOwnerUntilItIsFlushed) {
    ChannelID created = 0;
    EXPECT_EQ(server->flushVirtualServerVariable(), Error::invalid_parameter_count);
    EXPECT_EQ(server->flushClientVariable(ann.id), Error::invalid_client_id);

    EXPECT_EQ(server->setClientVariableAsInt(ann.id, CLIENT_AWAY, 1), Error::ok);
    EXPECT_EQ(server->setClientVariableAsUInt64(ann.id, CLIENT_INPUT_DEACTIVATED, 1), Error::ok);
    // Ann's values are still waiting, so Bob can neither stage nor flush. Her stage survives both
    // attempts.
    EXPECT_EQ(server->setClientVariableAsString(bob.id, CLIENT_NICKNAME, "Rob"), Error::invalid_client_id);
    EXPECT_EQ(server->flushClientVariable(bob.id), Error::invalid_client_id);
    EXPECT_EQ(server->flushClientVariable(ann.id), Error::ok);
    // Two properties were flushed, but only the away state appears in what Bob is shown.
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientupdated clid=1 client_away=1"));
    EXPECT_THAT(host.questions, ElementsAre("clientUpdate 1"));

    EXPECT_EQ(server->setChannelVariableAsUInt64(5, CHANNEL_CODEC_QUALITY, 99), Error::ok);
    // The stage belongs to channel 5, and a creation needs one for channel 0.
    EXPECT_EQ(server->flushChannelCreation(0, created), Error::invalid_channel_id);
    EXPECT_EQ(server->flushChannelVariable(5), Error::invalid_channel_flags);
    // The failed flush has released the stage; otherwise channel 0 could not take it over now.
    EXPECT_EQ(server->setChannelVariableAsString(0, CHANNEL_NAME, "staged"), Error::ok);
    EXPECT_EQ(server->setChannelVariableAsString(0, CHANNEL_PASSWORD, "plain"), Error::ok);
    EXPECT_EQ(server->flushChannelCreation(5, created), Error::ok);
    // The host staged "plain" as it is, and the client's hash of the same word opens the channel,
    // so the server has hashed it.
    EXPECT_EQ(ann.send(concat("clientmove clid=0 cid=", created, " cpw=", sent("plain"))), Error::ok);
}

TEST_F(Host_Edits, AnIndexOutsideTheTableStagesNothing) {
    EXPECT_EQ(server->setClientVariableAsInt(ann.id, 68, 1), Error::invalid_parameter);
    // The largest std::size_t stands for a negative index that was converted, which a check of the
    // upper bound has to catch.
    EXPECT_EQ(server->setChannelVariableAsString(2, static_cast<std::size_t>(-1), "x"), Error::invalid_parameter);
    EXPECT_EQ(server->setVirtualServerVariableAsUInt64(97, 1), Error::invalid_parameter);
    // The error for an empty stage proves that the refused index left nothing behind.
    EXPECT_EQ(server->flushVirtualServerVariable(), Error::invalid_parameter_count);
    // Channel 3 gets as far as the conversion of its value, so the refused call did not make
    // channel 2 the owner. A number that cannot be read is reported when it is staged, not at the
    // flush.
    EXPECT_EQ(server->setChannelVariableAsString(3, CHANNEL_CODEC, "x"), Error::convert_error);
}

TEST_F(Host_Edits, ServerPropertiesAreValidated) {
    std::string longest_name;
    // 64 letters of two bytes each make 128 bytes in UTF-8. The accepted name has exactly these;
    // the refused one adds one letter and one byte.
    for (int count = 0; count < 64; ++count) longest_name += "ä";
    const struct {
        std::size_t property;
        std::string value;
        Error result;
    } cases[] = {
        {VIRTUALSERVER_NAME, longest_name, Error::ok},
        {VIRTUALSERVER_NAME, longest_name + "x", Error::invalid_parameter_size},
        {VIRTUALSERVER_NAME, "\xff", Error::convert_error},
        {VIRTUALSERVER_WELCOMEMESSAGE, std::string(1024, 'x'), Error::ok},
        {VIRTUALSERVER_WELCOMEMESSAGE, std::string(1025, 'x'), Error::invalid_parameter_size},
        {VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL, "59", Error::invalid_parameter_size},
        {VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL, "60", Error::ok},
        {VIRTUALSERVER_NEEDED_IDENTITY_SECURITY_LEVEL, "129", Error::invalid_parameter_size},
        {VIRTUALSERVER_ANTIFLOOD_POINTS_TICK_REDUCE, "0", Error::invalid_parameter_size},
        {VIRTUALSERVER_CODEC_ENCRYPTION_MODE, "-1", Error::invalid_parameter},
        {VIRTUALSERVER_HOSTMESSAGE_MODE, "4", Error::invalid_parameter},
        {VIRTUALSERVER_ENCRYPTION_CIPHERS, "AES-256,AES-256", Error::invalid_parameter},
        {VIRTUALSERVER_ENCRYPTION_CIPHERS, "", Error::invalid_parameter},
        {VIRTUALSERVER_NICKNAME, "one:two", Error::ok},
        {VIRTUALSERVER_NICKNAME, "one::two", Error::invalid_parameter_size},
        {VIRTUALSERVER_NICKNAME, "one.two", Error::invalid_parameter},
        {VIRTUALSERVER_UPLOAD_QUOTA, "3000000000", Error::invalid_parameter},
        {VIRTUALSERVER_DOWNLOAD_QUOTA, "2147483647", Error::ok},
        {VIRTUALSERVER_DOWNLOAD_QUOTA, "4294967295", Error::ok},
        {VIRTUALSERVER_FLAG_PASSWORD, "1", Error::invalid_parameter},
        {VIRTUALSERVER_KEYPAIR, "x", Error::invalid_parameter},
    };
    // A refused value must leave the property as it was and tell Ann nothing; an accepted one must
    // be read back unchanged and cause one notification. An accepted row therefore has to differ
    // from the current value, since an edit without a change is not announced.
    for (const auto& [property, value, result] : cases) {
        const std::string before = server_property(property);
        EXPECT_EQ(edit_server(property, value), result) << property << '=' << value;
        EXPECT_EQ(server_property(property), result ? before : value);
        EXPECT_EQ(ann.take().size(), result ? 0U : 1U);
    }
}

TEST_F(Host_Edits, OnlyRealChangesAreAnnouncedAndOnlyPublicOnesShown) {
    edit_server(VIRTUALSERVER_NAME, "Rig");
    // The line break is removed, which leaves an empty name, and the old one is kept without a
    // notice.
    edit_server(VIRTUALSERVER_NAME, "\n");
    edit_server(VIRTUALSERVER_ENCRYPTION_CIPHERS, "AES-128");
    EXPECT_THAT(ann.take(), IsEmpty());
    // Although no client is told about ciphers, the setting does reach the network.
    EXPECT_EQ(network.ciphers, 0b01);

    edit_server(VIRTUALSERVER_NAME, "New\nname");
    edit_server(VIRTUALSERVER_PASSWORD, "secret");
    // The name is announced without its line break. The password causes a notice too, but one that
    // carries no property, so clients learn neither the password nor what was changed.
    EXPECT_THAT(ann.take(), ElementsAre(concat("notifyserveredited ", by_server, " virtualserver_name=Newname"),
                                        concat("notifyserveredited ", by_server)));
    EXPECT_EQ(join("Joe").login_result, Error::invalid_server_password);
    // An empty password is stored as none, not hashed, so Joe can join again without one.
    edit_server(VIRTUALSERVER_PASSWORD, "");
    EXPECT_EQ(join("Joe").login_result, Error::ok);
}

TEST_F(Host_Edits, TheEncryptionModeOverrulesTheChannels) {
    edit_server(VIRTUALSERVER_CODEC_ENCRYPTION_MODE, "2");
    // Each of the five existing channels is announced with the forced value, not just those that
    // differ from it in the command.
    EXPECT_THAT(ann.take(), Contains(EndsWith(" channel_codec_is_unencrypted=0")).Times(5));
    // Both commands ask for an unencrypted codec. The new channel, which gets ID 6, and the edited
    // channel 2 must still read 0 while the mode is in force.
    ann.send("channelcreate channel_name=Den channel_codec_is_unencrypted=1");
    ann.send("channeledit cid=2 channel_codec_is_unencrypted=1");
    EXPECT_EQ(channel_property(6, CHANNEL_CODEC_IS_UNENCRYPTED), "0");
    EXPECT_EQ(channel_property(2, CHANNEL_CODEC_IS_UNENCRYPTED), "0");
}

TEST_F(Host_Edits, TheHostsOwnHashIsUsedAndItsFailureIsNotTakenForNoPassword) {
    // From here the host supplies the hash, which for "pw" is "hashed-pw", as the last line shows.
    host.answer("hashPassword", Error::ok);
    server->setChannelVariableAsString(5, CHANNEL_PASSWORD, "pw");
    ASSERT_EQ(server->flushChannelVariable(5), Error::ok);

    host.answer("hashPassword", Error::crypto_error);
    server->setChannelVariableAsString(5, CHANNEL_PASSWORD, "other");
    EXPECT_EQ(server->flushChannelVariable(5), Error::crypto_error);
    EXPECT_EQ(edit_server(VIRTUALSERVER_PASSWORD, "secret"), Error::crypto_error);
    // Had the failed hash been taken for an empty password, Ann would now get in without one. The
    // earlier password still holds, and cpw is compared as sent, without being hashed again.
    EXPECT_EQ(ann.send("clientmove cid=5 clid=0"), Error::invalid_channel_password);
    EXPECT_EQ(ann.send("clientmove cid=5 clid=0 cpw=hashed-pw"), Error::ok);
}

} // namespace
} // namespace com::zentravox::test
