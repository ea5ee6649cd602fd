/*
 * Walks through the permission catalogue and looks up names, ids and descriptions in both
 * directions. Every permission has a counterpart whose id is higher by 0x8000, and the iteration
 * visits both halves. One value, unknown_permission, marks the end of the iteration as well as a
 * name that was not found.
 */
#include "common/properties/permissions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace com::zentravox::CustomPermissions {
namespace {

TEST(Permissions, IterationVisitsEveryNameAndEachLeadsBack) {
    std::vector<Permission> nameless;
    std::size_t visited = 0;
    for (auto id = getPermissionNext(0); id != unknown_permission; id = getPermissionNext(id), ++visited) {
        EXPECT_TRUE(isPermissionIDValid(id));
        const auto name = getPermissionName(id);
        if (name.empty()) {
            nameless.push_back(id);
            continue;
        }
        EXPECT_EQ(getPermissionID(name), id) << name;
        // The counterparts have names but no descriptions.
        EXPECT_EQ(getPermissionDescription(id).empty(), id > needed_modify_power_bit) << name;
    }
    EXPECT_EQ(visited, 2 * 258U);
    // Two ids have no name, 11 and 21, which are 0x0B and 0x15; their counterparts lack one too.
    EXPECT_EQ(nameless, (std::vector<Permission>{11, 21, 0x800B, 0x8015}));
}

TEST(Permissions, NamesMatchExactly) {
    EXPECT_EQ(getPermissionID("i_client_talk_power"), 229U);
    EXPECT_EQ(getPermissionID("i_needed_modify_power_serverinstance_help_view"), 0x8001U);
    EXPECT_EQ(getPermissionID("i_needed_modify_power_ft_max_file_size_mb"), 0x8102U);
    EXPECT_EQ(getPermissionID("I_CLIENT_TALK_POWER"), unknown_permission);
    EXPECT_EQ(getPermissionID(""), unknown_permission);
}

TEST(Permissions, IDsOutsideTheCatalogueAreUnknown) {
    for (const Permission id : {0U, 259U, 0x8000U, 0x8103U, 0x18001U, unknown_permission}) {
        EXPECT_EQ(getPermissionName(id), "unknown error code") << id;
        EXPECT_EQ(getPermissionDescription(id), "unknown permissionID") << id;
    }
    for (const Permission id : {0U, 259U, 0x8103U, 0x18001U, unknown_permission})
        EXPECT_FALSE(isPermissionIDValid(id)) << id;
    // 300 lies in the gap behind the last plain id, 258, so the next one is the first counterpart.
    EXPECT_EQ(getPermissionNext(300), 0x8001U);
    EXPECT_EQ(getPermissionNext(0x9000), unknown_permission);
}

} // namespace
} // namespace com::zentravox::CustomPermissions
