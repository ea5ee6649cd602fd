// Both roles of the tree, judged by a naive one through random operations.

#include <gmock/gmock.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "naive_tree.hpp"
#include "server/tree/server_tree.hpp"
#include "strings/concat.hpp"
#include "support/manual_clock.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox::server {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Node = Naive_Tree::Node;

// Both describe() functions write through this one, so their texts can differ in content but not
// in form. The empty time is given as a span up to now, since the real tree doesn't tell the
// moment itself.
std::string line(ChannelID id, const Node& node, ChannelID order, std::uint64_t now,
                 const std::vector<ClientID>& clients) {
    return concat(id, " in ", node.parent, " after ", order, ' ', node.name, " permanence ", node.permanence,
                  node.is_default ? " default" : "", " empty for ", node.empty_since ? now - node.empty_since : 0,
                  node.empty_since ? "" : " (occupied) ", testing::PrintToString(clients), '\n');
}

std::string describe(Naive_Tree& tree, std::uint64_t now, ChannelID level = 0) {
    std::string text;
    // The recursion may add an entry to levels while this list is being walked. That is allowed,
    // as inserting into a std::map leaves references to other elements valid.
    for (const auto id : tree.levels[level]) {
        std::vector<ClientID> clients;
        // The map gives the clients in ascending order of id, so the real tree has to list them
        // that way as well.
        for (const auto& [client, channel] : tree.clients) {
            if (channel == id) clients.push_back(client);
        }
        text += line(id, tree.channels.at(id), tree.above(id), now, clients) + describe(tree, now, id);
    }
    return text;
}

std::string describe(const ChanClients& tree, std::uint64_t now) {
    std::vector<ChannelID> shown;
    tree.getSortedChannelList(shown);
    // A channel that has dropped out of the sorted chain would still be counted.
    EXPECT_EQ(shown.size(), tree.getChannelCount());
    std::string text;
    for (const auto id : shown) {
        const Channel& channel = *tree.getChannel(id);
        Node node{channel.getChannelParentID(), channel.name(), static_cast<int>(permanence_of(channel)),
                  channel.getVariableAsBool(CHANNEL_FLAG_DEFAULT)};
        // Whole seconds lose nothing here, because step() moves the clock by full seconds.
        if (int seconds = 0; channel.getEmptySinceParam(now, seconds))
            node.empty_since = now - static_cast<unsigned>(seconds) * 1000;
        // Checked for each channel, so a default channel without the flag is noticed as much as a
        // flag on the wrong channel.
        EXPECT_EQ(node.is_default, &channel == tree.getDefaultChannel());
        EXPECT_EQ(channel.getParentContainer()->existsSubchannelName(node.name), id);
        text += line(id, node, channel.order(), now, channel.get_channel_client_list());
    }
    return text;
}

class Random_Operations : public testing::TestWithParam<unsigned> {
protected:
    using Operation = std::function<ChannelChangeResult(ChanClients&)>;

    /// Both roles are offered everything; the follower, like a real mirror, only what the server accepted.
    void expect(const ChannelChangeResult& expected, const Operation& operation) {
        // Collects the codes, success among them, for the check at the end that the run has met
        // enough different ones.
        outcomes.insert(expected.error.code());
        for (ChanClients* tree : {static_cast<ChanClients*>(&server), &mirror}) {
            const auto result = operation(*tree);
            EXPECT_EQ(result.error, expected.error);
            EXPECT_EQ(result.changedChannels, expected.changedChannels);
        }
        // Mirror has also been through the refused operations, so a refusal that leaves a trace
        // there makes it differ from follower in compare().
        if (!expected.error) operation(follower);
    }

    void create() {
        // The id may be 0, taken or free, so the refusals for bad ids come up along with the
        // successes.
        const auto id = any_id();
        Node node{.parent = any_id(), .name = {}};
        auto properties = channel_named("");
        change_name(node, properties);
        change_settings(node, properties);
        const auto order = any_order(node.parent);
        properties.setVariableAsUInt64(CHANNEL_ORDER, order);
        expect(model.create(id, node, order), [&](auto& tree) { return tree.newChannel(id, node.parent, properties); });
    }

    void edit() {
        const auto id = any_id();
        const bool exists = model.channels.contains(id);
        // The model takes a complete node while the real tree gets just the changes, so all that
        // is not changed must start from the present values. The present place likewise serves as
        // the order, which the model treats as no move.
        Node node = exists ? model.channels.at(id) : Node{};
        auto order = exists ? model.above(id) : 0;
        auto changes = channel_changes("");
        if (one_in(3)) change_name(node, changes);
        if (one_in(2)) change_settings(node, changes);
        if (one_in(2)) changes.setVariableAsUInt64(CHANNEL_ORDER, order = any_order(node.parent));
        expect(model.edit(id, node, changes.isVariableSet(CHANNEL_NAME), order),
               [&](auto& tree) { return tree.editChannel(id, changes); });
    }

    void move() {
        const auto id = any_id();
        const auto parent = any_id();
        const auto order = any_order(parent);
        expect(model.move(id, parent, order), [&](auto& tree) { return tree.moveChannel(id, parent, order); });
    }

    void remove() {
        const auto id = any_id();
        expect(model.remove(id), [&](auto& tree) { return tree.delChannel(id); });
    }

    void join_or_leave() {
        // With n clients one leaves in n of 8 cases: never with none, and always with 8, which is
        // therefore the highest number.
        if (model.clients.size() > pick(8)) {
            const auto id = any_client();
            model.clients.erase(id);
            // The result of delClient() is ignored; compare() sees whether the client is gone.
            return expect({}, [&](auto& tree) { return tree.delClient(id), ChannelChangeResult{}; });
        }
        // The number goes up even if the join is refused, so no client id is used twice.
        const auto id = ++last_client;
        const auto channel = any_id();
        const bool exists = model.channels.contains(channel);
        if (exists) model.clients[id] = channel;
        expect({exists ? Error::ok : Error::invalid_channel_id}, [&](auto& tree) {
            return ChannelChangeResult{tree.newClient(id, channel, client_named(std::to_string(id))).second};
        });
    }

    void switch_channel() {
        const auto id = any_client();
        const auto target = any_id();
        const auto verdict = model.check_client_move(id, target);
        // A verdict that converts to false is success, and only then does the model move the
        // client.
        if (!verdict) model.clients[id] = target;
        expect({verdict}, [&](auto& tree) {
            const auto refusal = tree.moveClientCheck(id, target, false);
            return ChannelChangeResult{refusal ? refusal : tree.moveClient(id, target)};
        });
    }

    void compare() {
        const auto now = steady_milliseconds(clock);
        // The model's timers have to be brought up to date before its text is made, as the
        // operations don't touch them.
        model.update_timers(now);
        const auto expected = describe(model, now);
        EXPECT_EQ(describe(server, now), expected);
        EXPECT_EQ(describe(mirror, now), expected);
        EXPECT_EQ(describe(follower, now), expected);
        EXPECT_EQ(server.getClientCount(), model.clients.size());
        for (const auto& [id, node] : model.channels) {
            // Rebuilding only one side also shows a text that has gone stale.
            follower.getChannel(id)->setChannelString();
            EXPECT_EQ(server.getChannelString(id), follower.getChannelString(id));
        }
        compare_levels();
        ChannelID lowest_free = 1;
        while (model.channels.contains(lowest_free)) ++lowest_free;
        EXPECT_EQ(server.lowestFreeChannelID(), lowest_free);
        std::vector<ChannelID> expired;
        server.getExpiredChannels(now, expired);
        // Tests one direction only: what is reported as expired must be empty. Which empty
        // channels are due is not compared, since the model knows no delete delay.
        for (const auto id : expired) EXPECT_NE(model.channels.at(id).empty_since, 0U);
    }

    /// What each level keeps apart from its chain of channels.
    void compare_levels() {
        for (const auto& [parent, siblings] : model.levels) {
            // The model keeps the empty list of a removed channel, for which the real tree has no
            // level to ask.
            if (parent != 0 && !model.channels.contains(parent)) continue;
            // The model's list is in display order, but get_subchannel_list() is expected to go by
            // id.
            auto by_id = siblings;
            std::ranges::sort(by_id);
            for (ChanClients* tree : {static_cast<ChanClients*>(&server), &mirror}) {
                Error error;
                const ChannelContainer* level = tree->getChannelContainer(parent, error);
                ASSERT_TRUE(level);
                EXPECT_EQ(level->getLastChannelID(), siblings.empty() ? 0 : siblings.back());
                EXPECT_EQ(level->get_subchannel_list(), by_id);
            }
        }
    }

    void step() {
        // Repeated entries are weights: creating and switching each have 2 chances in 8, the
        // others 1.
        constexpr std::array operations{&Random_Operations::create,         &Random_Operations::create,
                                        &Random_Operations::edit,           &Random_Operations::move,
                                        &Random_Operations::remove,         &Random_Operations::join_or_leave,
                                        &Random_Operations::switch_channel, &Random_Operations::switch_channel};
        // Time passes before the operation, so what it empties is stamped with the same moment
        // that compare() reads.
        clock.advance(1s);
        (this->*operations[pick(operations.size())])();
        compare();
    }

    std::set<std::uint32_t> outcomes;

private:
    // The count must not be 0, which is why any_client() handles the empty map first.
    std::size_t pick(std::size_t count) { return random() % count; }
    bool one_in(std::size_t count) { return pick(count) == 0; }
    ChannelID any_id() { return pick(9); }

    ClientID any_client() {
        // Client ids start at 1, so 0 is an unknown client and leads to the refusal for one.
        return model.clients.empty()
                   ? 0
                   : std::next(model.clients.begin(), std::ptrdiff_t(pick(model.clients.size())))->first;
    }

    ChannelID any_order(ChannelID parent) {
        const auto& siblings = model.levels[parent];
        if (one_in(6)) return any_id();
        // One position more than there are siblings stands for the first place. With two siblings,
        // 0 and 1 choose one of them and 2 gives 0.
        const auto position = pick(siblings.size() + 1);
        return position < siblings.size() ? siblings[position] : 0;
    }

    void change_name(Node& node, Variables& changes) {
        // Five names for up to eight channels make clashes frequent. The model tells "a" from "A",
        // so the real tree must let both stand side by side.
        node.name = std::string(1, "abcdA"[pick(5)]);
        changes.setVariableAsString(CHANNEL_NAME, node.name);
    }

    /// A limit that is marked unlimited must not act, whatever its number.
    int change_limit(Variables& changes, std::size_t number, std::size_t unlimited) {
        // Limits of 1 and 2 are soon reached with at most 8 clients.
        const int limit = one_in(6) ? -1 : 1 + static_cast<int>(pick(2));
        changes.setVariableAsInt(number, limit);
        changes.setVariableAsBool(unlimited, one_in(3));
        // The model gets the limit that must act: the number 2 marked unlimited becomes -1, while
        // the real tree is given both the number and the mark.
        return changes.getVariableAsBool(unlimited) ? -1 : limit;
    }

    void change_settings(Node& node, Variables& changes) {
        node.permanence = static_cast<int>(pick(3));
        node.is_default = one_in(5);
        node.inherits = one_in(2);
        node.max_clients = change_limit(changes, CHANNEL_MAXCLIENTS, CHANNEL_FLAG_MAXCLIENTS_UNLIMITED);
        node.max_family = change_limit(changes, CHANNEL_MAXFAMILYCLIENTS, CHANNEL_FLAG_MAXFAMILYCLIENTS_UNLIMITED);
        // The two flags together carry the permanence, and temporary is both of them false. They
        // are set in either case, so that an edit can also lower it.
        changes.setVariableAsBool(CHANNEL_FLAG_SEMI_PERMANENT, node.permanence == 1);
        changes.setVariableAsBool(CHANNEL_FLAG_PERMANENT, node.permanence == Naive_Tree::permanent);
        changes.setVariableAsBool(CHANNEL_FLAG_DEFAULT, node.is_default);
        changes.setVariableAsBool(CHANNEL_FLAG_MAXFAMILYCLIENTS_INHERITED, node.inherits);
        changes.setVariableAsUInt64(CHANNEL_DELETE_DELAY, pick(3));
    }

    // The seed alone determines the whole run, so a failure can be repeated.
    std::mt19937 random{GetParam()};
    ClientID last_client = 0;
    // The clock and construction come before the trees because members are built in order of
    // declaration and the constructors below take them.
    Manual_Clock clock;
    Error construction;
    Naive_Tree model;
    Server_Tree server{1, {}, construction, clock};
    ChanClients mirror{1, clock};
    ChanClients follower{1, clock};
};

TEST_P(Random_Operations, AgreeWithANaiveTree) {
    for (int count = 0; count < 2000; ++count) {
        step();
        // Stops at the first step that differs, as the trees would disagree from then on and bury
        // the cause.
        ASSERT_FALSE(HasFailure()) << "at step " << count;
    }
    EXPECT_GE(outcomes.size(), 12U) << "the operations no longer reach the refusals";
}

// The end of the range is exclusive, so the seeds are 1 to 4.
INSTANTIATE_TEST_SUITE_P(Seeds, Random_Operations, testing::Range(1U, 5U));

} // namespace
} // namespace com::zentravox::server
