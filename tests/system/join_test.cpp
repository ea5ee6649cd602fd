// Joining servers whose channel trees are large: the whole tree arrives, and an honest server never has to send a
// command packet again on a link that loses nothing.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "system/rig/large_tree.hpp"

namespace com::zentravox::test {
namespace {

struct Large_Tree {
    std::string name;
    std::function<void(Server&)> build;
    std::size_t channels; ///< With the default one.
};

std::ostream& operator<<(std::ostream& stream, const Large_Tree& tree) {
    return stream << tree.name;
}

struct Joining : testing::TestWithParam<Large_Tree> {
    Server_Library server_library;
    Client_Library client_library{Resend_Count::callbacks()};
    Server server;
};

// One client: the library handles all its connections on two socket threads, so in a slow build one that is busy
// with the commands of many can be late to acknowledge those of another.
TEST_P(Joining, BringsTheWholeTreeWithoutAResend) {
    const Large_Tree& tree = GetParam();
    tree.build(server);
    User user("Ann");
    Resend_Count::reset();
    user.connect(server);
    EXPECT_EQ(user.get(zvxclient_getChannelList).size(), tree.channels);
    EXPECT_GT(Resend_Count::commands(), tree.channels / 2);
    EXPECT_EQ(Resend_Count::resent(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Joining,
    testing::Values(Large_Tree{"FiveThousandTopLevelChannels",
                               [](Server& server) { create_top_level_channels(server, 5000); }, 5001},
                    Large_Tree{"AHundredByFiftyGrid", [](Server& server) { create_grid(server, 100, 50); }, 5101}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace com::zentravox::test
