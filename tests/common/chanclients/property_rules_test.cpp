#include <gtest/gtest.h>

#include <string>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox {
namespace {

using namespace test;

/// Three bytes to a character.
std::string euros(std::size_t count) {
    std::string text;
    while (count-- > 0) text += "€";
    return text;
}

TEST(Property_Rules, AChannelIsRefusedForTheFirstRuleItBreaks) {
    const std::string permanent = "channel_flag_permanent=1 ";
    const std::pair<std::string, Error> cases[] = {
        {"channel_name=" + euros(40), Error::ok},
        {"channel_name=" + euros(41), Error::invalid_parameter_size},
        {"channel_name=\xC3", Error::convert_error},
        {"channel_name", Error::missing_required_parameter},
        {"channel_name channel_topic=\xC3", Error::convert_error},
        {"channel_description=\xC3", Error::convert_error},
        {"channel_topic=" + euros(85), Error::ok},
        {"channel_name channel_topic=x" + euros(85), Error::invalid_parameter_size},
        {"channel_description=" + std::string(8192, 'x'), Error::ok},
        {"channel_description=" + std::string(8193, 'x'), Error::invalid_parameter_size},
        {"channel_flag_default=1 channel_flag_password=1", Error::default_channel_requires_permanent},
        {permanent + "channel_flag_default=1 channel_flag_password=1", Error::invalid_channel_flags},
        {permanent + "channel_flag_semi_permanent=1", Error::invalid_channel_flags},
        {"channel_codec=5 channel_codec_quality=10", Error::ok},
        {"channel_codec=6", Error::invalid_channel_flags},
        {"channel_codec_quality=11", Error::invalid_channel_flags},
        {"channel_maxclients=0", Error::invalid_channel_flags},
        {permanent + "channel_maxclients=0", Error::ok},
    };
    for (const auto& [parameters, result] : cases) {
        EXPECT_EQ(Channel::gotValidFlags(channel_changes("channel_name=Lobby " + parameters)), result) << parameters;
    }
}

TEST(Property_Rules, AClientEditIsRefusedForTheFirstRuleItBreaks) {
    const std::pair<std::string, Error> cases[] = {
        {"client_away=1", Error::ok},
        {"client_nickname=" + euros(2), Error::invalid_parameter_size},
        {"client_nickname=abc", Error::ok},
        {"client_nickname=" + euros(64), Error::ok},
        {"client_nickname=" + euros(65), Error::invalid_parameter_size},
        {"client_nickname=abc\xC3 client_unique_identifier=x", Error::convert_error},
        {"client_nickname=abc client_unique_identifier=x", Error::invalid_parameter},
    };
    for (const auto& [parameters, result] : cases)
        EXPECT_EQ(Client::gotValidFlags(client_changes(parameters)), result) << parameters;

    for (const auto index : {CLIENT_FLAG_TALKING, CLIENT_INPUT_DEACTIVATED}) {
        auto changes = client_changes("");
        changes.setVariableAsInt(index, 0);
        EXPECT_EQ(Client::gotValidFlags(changes), Error::invalid_parameter);
    }
}

TEST(Property_Rules, CleaningTouchesOnlyWhatIsSet) {
    const auto clean_channel = [](const std::string& parameters) {
        auto changes = channel_changes(parameters);
        Channel::removeUnwantedChars(changes);
        return changes.buildString(vf_all, true);
    };
    EXPECT_EQ(clean_channel(R"(channel_name=\sa\tb\nc\s)"), "channel_name=abc");
    EXPECT_EQ(clean_channel(R"(channel_topic=\sa\nb channel_description=a\n\vb)"),
              R"(channel_topic=\sab channel_description=a\nb)");
    EXPECT_EQ(clean_channel("channel_name=a\xC3 channel_topic=a\xC3"), "channel_name=a\xC3 channel_topic");

    auto client = client_changes("client_nickname=\\sA\\nnn client_away_message=a\\tb client_description=a\xC3");
    Client::removeUnwantedChars(client);
    EXPECT_EQ(client.buildString(vf_all, true), "client_nickname=Ann client_away_message=ab client_description");
}

} // namespace
} // namespace com::zentravox
