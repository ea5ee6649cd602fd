#include <climits>

#include "server/api/running_library.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;

std::string server_text(uint64_t server, int property) {
    return text_from(zvxserver_getVirtualServerVariableAsString, server, property);
}

ZVXPropertySet* properties_of(const Server_Holder& holder) {
    return result_of<ZVXPropertySet*>(zvxserver_getVirtualServerCreationParamsVariables, holder.get());
}

ZVXPropertySet* properties_of(ZVXChannelCreationParams* holder) {
    return result_of<ZVXPropertySet*>(zvxserver_getChannelCreationParamsVariables, holder);
}

ZVXChannelCreationParams* channel_of(const Server_Holder& holder, unsigned index) {
    return result_of<ZVXChannelCreationParams*>(zvxserver_getVirtualServerCreationParamsChannelCreationParams,
                                                holder.get(), index);
}

void describe_channel(ZVXChannelCreationParams* holder, const char* name, uint64_t parent, uint64_t id) {
    EXPECT_EQ(zvxserver_setChannelCreationParams(holder, parent, id), ERROR_ok);
    EXPECT_EQ(zvxserver_setVariableAsString(properties_of(holder), CHANNEL_NAME, name), ERROR_ok);
    EXPECT_EQ(zvxserver_setVariableAsInt(properties_of(holder), CHANNEL_FLAG_PERMANENT, 1), ERROR_ok);
}

TEST(ServerExports, ErrorsHaveTextsBeforeTheStart) {
    EXPECT_EQ(text_from(zvxserver_getGlobalErrorMessage, ERROR_invalid_server_id), "invalid serverID");
    EXPECT_EQ(text_from(zvxserver_getGlobalErrorMessage, UINT_MAX), "unknown error code");
}

TEST(ServerExports, ANewServerHasTheDefaultsAndShowsStagedValuesAfterTheFlush) {
    const Running_Library library;
    const auto server =
        result_of<uint64_t>(zvxserver_createVirtualServer, 0, " 127.0.0.1,\t127.0.0.2 ", "Bell\a", nullptr, 0);
    EXPECT_THAT(server_text(server, VIRTUALSERVER_NAME), AllOf(StartsWith("Bell"), Not(HasSubstr("\a"))));
    EXPECT_EQ(server_text(server, VIRTUALSERVER_IP), "127.0.0.1, 127.0.0.2");
    EXPECT_EQ(server_text(server, VIRTUALSERVER_WELCOMEMESSAGE), "Zentravox SDK Server");
    EXPECT_EQ(server_text(server, VIRTUALSERVER_VERSION), text_from(zvxserver_getServerLibVersion));
    EXPECT_EQ(server_text(server, VIRTUALSERVER_FILEBASE), "files/virtualserver_1");

    EXPECT_EQ(zvxserver_flushVirtualServerVariable(server), ERROR_invalid_parameter_count);
    EXPECT_EQ(zvxserver_setVirtualServerVariableAsString(server, VIRTUALSERVER_MAXCLIENTS, "many"),
              ERROR_convert_error);
    EXPECT_EQ(zvxserver_setVirtualServerVariableAsInt(server, VIRTUALSERVER_MAXCLIENTS, 5), ERROR_ok);
    EXPECT_EQ(server_text(server, VIRTUALSERVER_MAXCLIENTS), "32");
    EXPECT_EQ(zvxserver_flushVirtualServerVariable(server), ERROR_ok);
    EXPECT_EQ(result_of<uint64_t>(zvxserver_getVirtualServerVariableAsUInt64, server, VIRTUALSERVER_MAXCLIENTS), 5);

    int number = 7;
    EXPECT_EQ(zvxserver_getVirtualServerVariableAsInt(server, VIRTUALSERVER_NAME, &number), ERROR_convert_error);
    EXPECT_EQ(number, 0);
}

TEST(ServerExports, NoPropertyIndexOrValueHarmsTheProcess) {
    const Running_Library library;
    const uint64_t server = start_server();
    const uint64_t room = create_channel(server, "Room");
    for (int property = 0; property < 128; ++property) {
        for (const char* value : {"", "-1", "18446744073709551615", "\xFF|x=1"}) {
            zvxserver_setVirtualServerVariableAsString(server, property, value);
            zvxserver_flushVirtualServerVariable(server);
            zvxserver_setChannelVariableAsString(server, room, property, value);
            zvxserver_flushChannelVariable(server, room);

            uint64_t result = 0;
            zvxserver_setChannelVariableAsString(server, 0, CHANNEL_NAME, "Trial");
            zvxserver_setChannelVariableAsString(server, 0, property, value);
            if (!zvxserver_flushChannelCreation(server, 0, &result)) zvxserver_channelDelete(server, result, 1);
            zvxserver_getVirtualServerVariableAsUInt64(server, property, &result);
            zvxserver_getChannelVariableAsUInt64(server, 1, property, &result);
        }
    }
    for (const int property : {INT_MIN, -1, 128, INT_MAX}) {
        int number = 7;
        EXPECT_EQ(zvxserver_getVirtualServerVariableAsInt(server, property, &number), ERROR_invalid_parameter);
        EXPECT_EQ(zvxserver_getChannelVariableAsInt(server, 1, property, &number), ERROR_invalid_parameter);
        EXPECT_EQ(zvxserver_setVirtualServerVariableAsUInt64(server, property, 1), ERROR_invalid_parameter);
        EXPECT_EQ(zvxserver_setChannelVariableAsUInt64(server, 1, property, 1), ERROR_invalid_parameter);
        EXPECT_EQ(zvxserver_setClientVariableAsInt(server, 1, property, 1), ERROR_invalid_parameter);
        EXPECT_EQ(number, 7);
    }
}

TEST(ServerExports, ChannelsAreStagedOneAtATimeAndCanBeMovedAndDeleted) {
    const Running_Library library;
    const uint64_t server = start_server();
    const uint64_t room = create_channel(server, "Room");
    const uint64_t closet = create_channel(server, "Closet", room);
    EXPECT_EQ(result_of<uint64_t>(zvxserver_getParentChannelOfChannel, server, closet), room);

    uint64_t created = 7;
    EXPECT_EQ(zvxserver_setChannelVariableAsString(server, room, CHANNEL_TOPIC, "Talk"), ERROR_ok);
    EXPECT_EQ(zvxserver_setChannelVariableAsInt(server, closet, CHANNEL_CODEC_QUALITY, 1), ERROR_invalid_channel_id);
    EXPECT_EQ(zvxserver_flushChannelCreation(server, 0, &created), ERROR_invalid_channel_id);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(zvxserver_flushChannelVariable(server, room), ERROR_ok);
    EXPECT_EQ(text_from(zvxserver_getChannelVariableAsString, server, room, CHANNEL_TOPIC), "Talk");

    EXPECT_EQ(zvxserver_channelMove(server, closet, 0, room), ERROR_ok);
    EXPECT_EQ(result_of<uint64_t>(zvxserver_getParentChannelOfChannel, server, closet), 0);
    EXPECT_EQ(result_of<uint64_t>(zvxserver_getChannelVariableAsUInt64, server, closet, CHANNEL_ORDER), room);
    EXPECT_EQ(zvxserver_channelDelete(server, room, 0), ERROR_ok);
    EXPECT_THAT(list_of<uint64_t>(zvxserver_getChannelList, server), UnorderedElementsAre(1, closet));
    EXPECT_EQ(zvxserver_getParentChannelOfChannel(server, room, &created), ERROR_invalid_channel_id);
}

TEST(CreationParams, WorkWithoutTheLibraryAndReachOnlySomeProperties) {
    const auto holder = describe_server(0, 2);
    ZVXPropertySet* const server = properties_of(holder);
    std::vector<unsigned> of_server, of_channel;
    for (unsigned property = 0; property < 128; ++property) {
        if (!zvxserver_setVariableAsInt(server, property, 1)) of_server.push_back(property);
        if (!zvxserver_setVariableAsUInt64(properties_of(channel_of(holder, 0)), property, 1))
            of_channel.push_back(property);
    }
    EXPECT_THAT(of_server, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 24, 29, 30, 64));
    EXPECT_THAT(of_channel, AllOf(SizeIs(18), Each(Lt(18))));
    EXPECT_EQ(result_of<int>(zvxserver_getVariableAsInt, server, VIRTUALSERVER_NAME), 1);
    EXPECT_EQ(zvxserver_setVariableAsString(server, VIRTUALSERVER_MAXCLIENTS, "many"), ERROR_convert_error);

    const auto refill = [&](int port, unsigned channels) {
        return zvxserver_setVirtualServerCreationParams(holder.get(), port, nullptr, nullptr, 8, channels, 0);
    };
    EXPECT_EQ(refill(-1, 1), ERROR_invalid_parameter);
    EXPECT_EQ(refill(65536, 1), ERROR_invalid_parameter);
    EXPECT_EQ(refill(0, UINT_MAX), ERROR_max_channels_protocol_limit_reached);
    EXPECT_EQ(text_from(zvxserver_getVariableAsString, properties_of(channel_of(holder, 0)), CHANNEL_NAME), "1");

    ZVXChannelCreationParams* second = nullptr;
    EXPECT_EQ(refill(65535, 1), ERROR_ok);
    EXPECT_EQ(text_from(zvxserver_getVariableAsString, properties_of(channel_of(holder, 0)), CHANNEL_NAME), "");
    EXPECT_EQ(zvxserver_getVirtualServerCreationParamsChannelCreationParams(holder.get(), 1, &second),
              ERROR_invalid_channel_id);
}

TEST(CreationParams, DescribeAWholeTreeAndCanBeUsedAgain) {
    const auto holder = describe_server(0, 2);
    zvxserver_setVariableAsString(properties_of(holder), VIRTUALSERVER_WELCOMEMESSAGE, "Come in");
    describe_channel(channel_of(holder, 0), "House", 0, 10);
    describe_channel(channel_of(holder, 1), "Hall", 10, 20);
    zvxserver_setVariableAsInt(properties_of(channel_of(holder, 1)), CHANNEL_FLAG_DEFAULT, 1);
    auto* const garden = result_of<ZVXChannelCreationParams*>(zvxserver_makeChannelCreationParams);
    describe_channel(garden, "Garden", 10, 30);

    const Running_Library library;
    for (int use = 0; use < 2; ++use) {
        const auto server = result_of<uint64_t>(zvxserver_createVirtualServer2, holder.get(), CREATION_FLAG_NONE);
        EXPECT_EQ(server_text(server, VIRTUALSERVER_WELCOMEMESSAGE), "Come in");
        EXPECT_EQ(result_of<uint64_t>(zvxserver_getParentChannelOfChannel, server, 20), 10);

        uint64_t channel = result_of<uint64_t>(zvxserver_createChannel, server, garden, CREATION_FLAG_NONE);
        EXPECT_THAT(list_of<uint64_t>(zvxserver_getChannelList, server), UnorderedElementsAre(10, 20, 30));
        EXPECT_NE(zvxserver_createChannel(server, garden, CREATION_FLAG_NONE, &channel), ERROR_ok);
        EXPECT_EQ(channel, 0);
    }
    zvxserver_freeMemory(garden);
}

TEST(CreationParams, AChannelWithoutItsParentFailsTheCreation) {
    struct Place {
        const char* name;
        uint64_t parent, id;
    };
    const Running_Library library;
    for (const Place second : {Place{"Orphan", 9, 2}, {"Own parent", 2, 2}}) {
        const auto holder = describe_server(1, 2);
        describe_channel(channel_of(holder, 0), "First", 0, 1);
        describe_channel(channel_of(holder, 1), second.name, second.parent, second.id);
        uint64_t server = 0;
        EXPECT_EQ(zvxserver_createVirtualServer2(holder.get(), 0, &server), ERROR_invalid_channel_id) << second.name;
    }
}

} // namespace
} // namespace com::zentravox::test
