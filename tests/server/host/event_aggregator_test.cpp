#include "server/host/event_aggregator.hpp"

#include <gmock/gmock.h>

#include <string>

#include "strings/concat.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox {
namespace {

/// Writes its name and what it is told into a record that all sinks share.
struct Sink final : ServerLibEventInterface {
    Sink(std::string& record, char name, bool wants_voice, Error answer)
        : record(record), name(name), wants_voice(wants_voice), answer(answer) {}
    ~Sink() override { record += concat('~', name); }

    bool isVoiceDataWanted() const override { return wants_voice; }
    void onVoiceData(VoiceBatchSource source) override {
        while (const auto entry = source()) record += concat(name, entry->clientID);
    }
    Error onClientConnected(const Variables&, const Client&, const Channel&) override {
        record += name;
        return answer;
    }

    std::string& record;
    char name;
    bool wants_voice;
    Error answer;
};

TEST(EventAggregator, ServesItsSinksInOrderAndDestroysThemInReverse) {
    std::string record;
    ServerLibEventAggregator::Sinks sinks;
    sinks.push_back(std::make_unique<Sink>(record, 'a', false, Error::ok));
    sinks.push_back(std::make_unique<Sink>(record, 'b', true, Error::permission_error));
    sinks.push_back(std::make_unique<Sink>(record, 'c', true, Error::ok));
    std::optional<ServerLibEventAggregator> events(std::move(sinks));
    EXPECT_TRUE(events->isVoiceDataWanted());
    EXPECT_FALSE(ServerLibEventAggregator({}).isVoiceDataWanted());

    events->onVoiceData([client = ClientID{0}]() mutable -> std::optional<Voice_Entry> {
        if (++client > 2) return std::nullopt;
        return Voice_Entry{.clientID = client};
    });
    EXPECT_EQ(std::exchange(record, {}), "b1b2c1c2");

    struct Top_Level : ChannelContainer {
        Top_Level() : ChannelContainer(nullptr) {}
    } top_level;
    const Channel channel(1, 1, top_level, test::channel_named("Lobby"));
    const Client client(1, 1, nullptr, test::client_named("Alice"));
    EXPECT_EQ(events->onClientConnected(Variables(registeredVirtualServerVariables()), client, channel),
              Error::permission_error);
    EXPECT_EQ(std::exchange(record, {}), "ab");

    events.reset();
    EXPECT_EQ(record, "~c~b~a");
}

} // namespace
} // namespace com::zentravox
