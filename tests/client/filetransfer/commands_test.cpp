/*
 * Builds the client's file transfer commands from fixed arguments and compares each finished text
 * whole, so a swapped, missing or unescaped parameter shows as a differing string. The two
 * commands that take arrays are built in two calls, a create and an append, before they join the
 * others in one table.
 */
#include "client/filetransfer/commands.hpp"

#include <utility>

#include <gtest/gtest.h>

#include "client/filetransfer/stop_info.hpp"

namespace com::zentravox::clientlib {
namespace {

TEST(File_Commands, HaveTheirParametersInOrder) {
    // Space, slash and pipe must come out as \s, \/ and \p, since a bare pipe separates two
    // entries of a list.
    const char* const names[] = {"/a b", "/c|d"};
    const char* const passwords[] = {"", "pw"};
    const std::uint64_t channels[] = {5, 6};
    ParameterBuilder info = create_servermessage_ftgetfileinfo();
    append_array_servermessage_ftgetfileinfo(info, 2, channels, passwords, names);
    // Channel and password are given at creation and stand once before the first name, whereas the
    // file info command repeats them in each entry.
    ParameterBuilder deletion = create_servermessage_ftdeletefile(5, "");
    append_array_servermessage_ftdeletefile(deletion, 2, names);

    // An empty password still writes its bare key, as in "cpw", while an empty optional such as
    // the tcid of a rename drops the parameter altogether.
    const std::pair<ParameterBuilder, const char*> cases[] = {
        {create_servermessage_ftinitupload(4096, "/docs/a.txt", 1024, 5, "", false, true, 1),
         R"(ftinitupload clientftfid=4096 name=\/docs\/a.txt size=1024 cid=5 cpw overwrite=0 resume=1 proto=1)"},
        {create_servermessage_ftinitdownload(7, "a", 5, "pw", 99, 1),
         "ftinitdownload clientftfid=7 name=a cid=5 cpw=pw seekpos=99 proto=1"},
        {create_servermessage_ftstop(7, 4095, true), "ftstop serverftfid=7 clientftfid=4095 delete=1"},
        {create_servermessage_ftstop(7, {}, false), "ftstop serverftfid=7 delete=0"},
        {create_servermessage_ftgetfilelist(5, "", "/"), R"(ftgetfilelist cid=5 cpw path=\/)"},
        {create_servermessage_ftgetfilelist(5, "", "p", "r"), "ftgetfilelist cid=5 cpw path=p return_code=r"},
        {info, R"(ftgetfileinfo cid=5 cpw name=\/a\sb|cid=6 cpw=pw name=\/c\pd)"},
        {deletion, R"(ftdeletefile cid=5 cpw name=\/a\sb|name=\/c\pd)"},
        {create_servermessage_ftcreatedir(5, "", "d"), "ftcreatedir cid=5 cpw dirname=d"},
        {create_servermessage_ftrenamefile(5, "", {}, {}, "a", "b"), "ftrenamefile cid=5 cpw oldname=a newname=b"},
        {create_servermessage_ftrenamefile(5, "", 6, "", "a", "b"),
         "ftrenamefile cid=5 cpw tcid=6 tcpw oldname=a newname=b"},
        {create_servermessage_ftlist(), "ftlist"},
    };
    for (const auto& [command, text] : cases) EXPECT_EQ(command.getResult(), text);
}

} // namespace
} // namespace com::zentravox::clientlib
