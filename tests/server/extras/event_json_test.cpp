/*
 * Tests the JSON records that server events are turned into. The tests call the event methods on a
 * small tree of channels and clients, and all() picks one value out of each record waiting in the
 * batch. The batch is emptied by handlers on the io_context, which runs nowhere but in the last
 * test, so elsewhere the records stay and can be read more than once.
 */
#include "server/extras/events/event_json.hpp"

#include <gmock/gmock.h>

#include "common/chanclients/chan_clients.hpp"
#include "server/extras/events/event_objects.hpp"
#include "support/log_capture.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox {
namespace {

using namespace std::chrono_literals;
using event_objects::Json;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Clients 5 and 6 in channel 1 and client 7 in channel 2 are connections of one identity, "ann".
// Bob is client 8 and has database id 3.
struct Event_Records : testing::Test {
    Event_Records() {
        tree.newChannel(1, 0, test::channel_named("Lobby"));
        tree.newChannel(2, 0, test::channel_named("Küche"));
        for (const auto& [id, channel] : {std::pair(5, 1), {6, 1}, {7, 2}}) {
            tree.newClient(id, channel, test::client_named("Ann" + std::to_string(id), "client_unique_identifier=ann"));
        }
        tree.newClient(8, 1, test::client_named("Bob", "client_unique_identifier=bob client_database_id=3"));
    }

    Client& client(ClientID id) { return *tree.getClient(id); }
    const Channel& channel(ChannelID id) { return *tree.getChannel(id); }

    /// The value at a JSON pointer in each record of the batch.
    std::vector<Json> all(const std::string& pointer) {
        // The index operator on a mutable value yields null for a path that does not exist, so an
        // absent member shows up as Json() and does not throw.
        std::vector<Json> values;
        for (const std::string& text : renderer->batch())
            values.push_back(Json::parse(text)[Json::json_pointer(pointer)]);
        return values;
    }

    ChanClients tree{1};
    const Variables server =
        test::record_of(registeredVirtualServerVariables(),
                        "virtualserver_id=4 virtualserver_unique_identifier=u virtualserver_uuid=v");
    boost::asio::io_context io;
    // Declared after the io_context it is built on, so it is destroyed first. Being optional, it
    // can be replaced or dropped in the middle of a test.
    std::optional<ServerLibEventJSON> renderer{io};
    test::Log_Capture log;
};

// The aliases are the other connections of the same identity in each channel: 6 in the old one, 7
// in the new one, without the moving client 5 itself.
TEST_F(Event_Records, AMoveNamesBothChannelsAndTheClientsOtherConnections) {
    // The last second of the year 9999.
    client(5).setVariableAsUInt64(CLIENT_LASTCONNECTED, 253402300799);
    renderer->onClientMoved(server, client(5), channel(1), channel(2), REASON_KICK_CHANNEL, "out");
    Json record = all("").at(0);
    // The properties are many and the timestamp varies from run to run, so both are taken out
    // before the rest is compared whole.
    const Json vars = record["data"]["client"]["vars"];
    record["data"]["client"].erase("vars");
    record.erase("timestamp");
    EXPECT_EQ(record, R"({
        "event": "zentravox.client_moved",
        "server": {"id": {"id": 4, "uid": "u", "uuid": "v"}},
        "data": {"client": {"id": {"uid": "ann", "dbid": 0, "clid": 5}},
                 "old_channel": {"id": {"id": 1, "uuid": "unique"}, "client_aliases": [6]},
                 "new_channel": {"id": {"id": 2, "uuid": "unique"}, "client_aliases": [7]},
                 "reason": {"reason": "kick channel", "message": "out"}}})"_json);
    EXPECT_THAT(vars, SizeIs(36));
    EXPECT_EQ(vars["nickname"], "Ann5");
    EXPECT_EQ(vars["input_muted"], 0);
    EXPECT_EQ(vars["created"], "1970-01-01T00:00:00Z");
    EXPECT_EQ(vars["lastconnected"], "9999-12-31T23:59:59Z");
    // A leap day in a year divisible by 400, with 50 microseconds padded to six digits.
    EXPECT_EQ(event_objects::timestamp(std::chrono::sys_seconds(951868799s) + 50us), "2000-02-29T23:59:59.000050Z");
}

TEST_F(Event_Records, ChannelListsSkipWhatIsAbsent) {
    const std::array<const Channel*, 3> channels{&channel(2), nullptr, &channel(1)};
    // The deletion gives one record for each channel that is not null, here two. The edit adds a
    // third, whose missing invoker reads as null.
    renderer->onChannelDeleted(server, &client(8), channels);
    renderer->onChannelEdited(server, nullptr, channel(1));
    EXPECT_THAT(all("/data/channel/vars/name"), ElementsAre("Küche", "Lobby", "Lobby"));
    EXPECT_THAT(all("/data/invoker/clid"), ElementsAre(8, 8, Json()));

    // A new renderer starts with an empty batch, so the next checks see just the two server
    // events.
    renderer.emplace(io);
    renderer->onVirtualServerStarted(server, {});
    renderer->onVirtualServerStopped(server, channels);
    // A server without channels gives an empty array, not null.
    EXPECT_THAT(all("/data/channels"), ElementsAre(Json::array(), SizeIs(2)));
    EXPECT_THAT(all("/server/vars"), testing::Each(SizeIs(51)));
}

TEST_F(Event_Records, AccountAndChatEventsHaveTheirOwnShapes) {
    renderer->onClientCreated(server, client(8));
    renderer->onClientUpdateHomebase(server, 3, "bob", false);
    renderer->onChatRequest(server, "private", client(5), client(8));
    renderer->onChatMessageDeleted(server, nullptr, "room", std::vector<std::string>{"a", "b"});
    renderer->onVirtualServerCreated(server, true);
    EXPECT_THAT(all("/event"),
                ElementsAre("zentravox.client_created", "zentravox.client_homebase_unset", "zentravox.chat_request",
                            "zentravox.chat_message_deleted", "zentravox.server_deployed"));
    const std::vector<Json> data = all("/data");
    EXPECT_EQ(data[0]["client"]["id"], R"({"uid": "bob", "dbid": 3})"_json);
    // The homebase event is given just a database id and a name, yet it must describe the client
    // exactly as the creation event does.
    EXPECT_EQ(data[0]["client"]["id"], data[1]["client"]["id"]);
    EXPECT_EQ(data[2]["chat"]["request"]["target_client"]["id"]["clid"], 8);
    EXPECT_EQ(data[3], R"({"roomAlias": "room", "messages": ["a", "b"]})"_json);
    EXPECT_TRUE(data[4].is_null());
}

TEST_F(Event_Records, ABadTimeCostsThePropertiesAndBadTextTheRecord) {
    // One second past the year 9999 no longer fits a four-digit year. The event still goes out,
    // but without the client's properties, and the reason is logged.
    client(5).setVariableAsUInt64(CLIENT_CREATED, 253402300800);
    EXPECT_EQ(renderer->onClientConnected(server, client(5), channel(1)), Error::ok);
    EXPECT_TRUE(log.contains("output_vars - "));

    // This byte is not valid UTF-8, which JSON text requires, so the whole record is dropped.
    client(8).setVariableAsString(CLIENT_AWAY_MESSAGE, "\xFF");
    EXPECT_EQ(renderer->onClientConnected(server, client(8), channel(1)), Error::invalid_parameter);
    renderer->onClientDisconnected(server, client(8), channel(1), REASON_NONE, "");
    EXPECT_TRUE(log.contains("onClientDisconnected - "));
    // Of the three events just the first left a record, and its properties are missing.
    EXPECT_THAT(all("/data/client/vars"), ElementsAre(Json()));
}

TEST_F(Event_Records, ABatchGoesWithItsHundredthRecordOrAfterItsTime) {
    for (int i = 0; i < 101; ++i) renderer->onClientUpdateHomebase(server, 3, "bob", true);
    // poll() runs what is ready and does not wait, so a full batch has to leave without its timer.
    // The 101st record, added before the handlers ran, leaves as well.
    io.poll();
    EXPECT_THAT(renderer->batch(), IsEmpty());

    const auto start = std::chrono::steady_clock::now();
    renderer->onVirtualServerDestroyed(server);
    // An io_context that has run out of work is stopped, and run() would return at once without
    // this.
    io.restart();
    // One record does not fill a batch, so run() blocks until the timer sends it, 10 ms or more
    // after the event.
    io.run();
    EXPECT_THAT(renderer->batch(), IsEmpty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms);

    renderer->onVirtualServerDestroyed(server);
    // Work is still pending when the renderer goes. Its handlers run afterwards, so they must not
    // depend on the destroyed object.
    renderer.reset();
    io.restart();
    EXPECT_GT(io.run(), 0u) << "its handlers outlive it";
}

} // namespace
} // namespace com::zentravox
