/*
 * Checks the translation between the server's text commands and the JSON messages of web clients,
 * in both directions. Most tests are tables: render_notification turns a command into JSON,
 * json_string_to_command turns JSON into a command, and the result is compared as a whole string.
 * Member order therefore counts, and the expected texts list JSON members and command parameters
 * sorted by name within their object or section, not in input order. Single quotes stand for
 * double quotes in the tables and are swapped just before use.
 */
#include <gtest/gtest.h>

#include <zentravox/properties.h>

#include "server/webrtc/json/commands.hpp"
#include "server/webrtc/json/notifications.hpp"
#include "server/webrtc/json/property_object.hpp"
#include "strings/concat.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::test {
namespace {

using namespace server::webrtc;

// One table row, used in both directions: command to JSON for notifications, JSON to command for
// messages.
struct Translation {
    std::string from;
    std::string to; ///< Empty for nothing.
};

/// The JSON of these tests has single quotes.
std::string json(std::string text) {
    // Replaces each single quote, so no test text can contain an apostrophe of its own.
    std::ranges::replace(text, '\'', '"');
    return text;
}

// An absent result and an empty string compare alike here, which is how a row expects nothing.
void expect_rendered(std::initializer_list<Translation> cases) {
    for (const auto& [command, message] : cases)
        EXPECT_EQ(render_notification(command).value_or(""), json(message)) << command;
}

// Flags are true for 1, while 2 and abc give false. Talk power skips a leading space and stops at
// the first non-digit, so " -5x" is -5, but 2147483648, one above the 32-bit maximum, gives 0. A
// clid is stricter: "3-" gives 0, not 3. Database and channel ids stay strings. When two
// parameters yield the same member, the later wins, as cid and the two icon ids show.
TEST(Web_Json, ValuesGetTheirNamesAndTypes) {
    for (const auto& [parameter, member] : std::initializer_list<Translation>{
             {"client_is_talker=1", "'isTalker':true"},
             {"client_is_talker=2", "'isTalker':false"},
             {"client_input_muted=abc", "'inputMuted':false"},
             {"client_outputonly_muted=1", "'outputOnlyMuted':true"},
             {"client_talk_power=\\s-5x", "'talkPower':-5"},
             {"client_talk_power=2147483648", "'talkPower':0"},
             {"client_database_id=42", "'databaseId':'42'"},
             {"client_volume_modificator=0.5", "'volumeModificator':'0.5'"},
             {"channel_flag_semi_permanent=1", "'flagSemiPermanent':true"},
             {"channel_name=Bü\\shne\\n", "'name':'Bü hne\\n'"},
             {"virtualserver_maxclients=+32", "'maxClients':32"},
             {"virtualserver_flag_password=1", "'flagPassword':true"},
             {"clid=3-", "'clientId':0"},
             {"cid=4 cid=5", "'channelId':'5'"},
             {"order=7 connection_ping=8", "'connection_ping':'8','order':'7'"},
             {"client_key_offset=1 client_security_hash=x savedb=1", "'saveDb':true"},
             {"client_icon_id=1 channel_icon_id=2", "'iconId':'2'"},
         }) {
        // The type x has no shape of its own, so the parameter lands directly in the payload and
        // the row tests just its name and value.
        expect_rendered({{"x " + parameter, "{'payload':{" + member + "},'type':'x'}"}});
    }
    // The naming function does know connection properties, although the renderer above passes
    // connection_ping through under its raw name.
    EXPECT_EQ(json_property_name(Property_Kind::connection, CONNECTION_CLIENT_IP, ""), "clientIp");
    EXPECT_THROW(json_property_name(Property_Kind::none, 0, ""), std::invalid_argument);
}

TEST(Web_Json, RepliesHaveAShapeOfTheirOwn) {
    // Unlisted parameters such as extra_msg are dropped, and an empty return code is left out. An
    // error without a msg renders to nothing, even when it has an id.
    expect_rendered({
        {"error id=1538 msg=no\\sgood extra_msg=x return_code=r",
         "{'returnCode':'r','status':{'code':1538,'message':'no good'},'type':'error'}"},
        {"error id=0 msg=ok return_code=", "{'status':{'code':0,'message':'ok'},'type':'error'}"},
        {"error id=0", ""},
        {"error", ""},
        {"channellistfinished", "{'type':'channelListFinished'}"},
    });
    // The byte 0xff can't occur in UTF-8; such text raises an exception instead of giving an empty
    // result.
    EXPECT_THROW(render_notification("notifytextmessage msg=\xff"), std::exception);
}

TEST(Web_Json, ClientsMoveInOneKindOfMessage) {
    // Enter, move and leave share one message type and differ in visibility: 0, 1 and 2. The
    // fallback to raw names works per client: the unknown odd=1 leaves client 5 untranslated while
    // client 4 keeps its shape. With no clid at all, the payload stays raw but the type is still
    // clientMoved.
    expect_rendered({
        {"notifycliententerview cfid=0 ctid=1 reasonid=2 clid=4 client_nickname=A|clid=5 client_nickname=B odd=1",
         "{'payload':{'clients':[{'id':4,'properties':{'nickname':'A'}},{'clid':'5','client_nickname':'B','odd':'1'}],"
         "'newChannelId':'1','oldChannelId':'0','type':0,'visibility':0},'type':'clientMoved'}"},
        {"notifyclientmoved ctid=2 reasonid=1 invokerid=9 invokername=Z clid=4|clid=5",
         "{'payload':{'clients':[{'id':4},{'id':5}],'invoker':{'id':9,'nickname':'Z'},'newChannelId':'2','type':2,"
         "'visibility':1},'type':'clientMoved'}"},
        {"notifyclientleftview cfid=3 reasonid=8 reasonmsg=bye clid=7",
         "{'payload':{'clients':[{'id':7,'reasonMsg':'bye'}],'oldChannelId':'3','type':1,'visibility':2},'type':'"
         "clientMoved'}"},
        {"notifyclientleftview cfid=3", "{'payload':{'cfid':'3'},'type':'clientMoved'}"},
    });
}

TEST(Web_Json, OtherNotificationsAreReshaped) {
    // An aclid that isn't wholly a number, such as 12x, leaves initserver unshaped. In channellist
    // the fallback is per entry, so the bare cid=2 stays raw beside a shaped channel. Reason ids
    // are treated by command: channel edits map 9 to 0 and 10 to 1, a server edit keeps 10, and a
    // channel move drops it.
    expect_rendered({
        {"initserver virtualserver_name=S client_nickname=A acn=A1 aclid=12 pv=8 cid=1",
         "{'payload':{'client':{'id':12,'nicknameAssign':'A1','properties':{'nickname':'A'}},'pv':'8',"
         "'virtualserver':{'name':'S'}},'type':'initServer'}"},
        {"initserver aclid=12x", "{'payload':{'aclid':'12x'},'type':'initServer'}"},
        {"initserver aclid=x", "{'payload':{'aclid':'x'},'type':'initServer'}"},
        {"channellist cid=1 cpid=0 channel_name=A|cid=2",
         "{'payload':{'channelProperties':[{'channelId':'1','parentId':'0','properties':{'name':'A'}},{'cid':'2'}]},'"
         "type':'channelList'}"},
        {"notifychannelcreated cid=2 cpid=1 channel_name=B invokerid=3",
         "{'payload':{'channelId':'2','invokerId':3,'parentId':'1','properties':{'name':'B'}},'type':'channelCreated'"
         "}"},
        {"notifychanneledited cid=2 reasonid=9 invokerid=3 invokeruid=u channel_topic=T",
         "{'payload':{'channelId':'2','invoker':{'id':3,'uid':'u'},'properties':{'topic':'T'},'reasonId':0},'type':'"
         "channelEdited'}"},
        {"notifychanneledited reasonid=10", "{'payload':{'properties':{},'reasonId':1},'type':'channelEdited'}"},
        {"notifychannelmoved cid=2 order=1 reasonid=1",
         "{'payload':{'channelId':'2','order':'1'},'type':'channelMoved'}"},
        {"notifychanneldeleted invokerid=0 cid=2|cid=3",
         "{'payload':{'channels':[{'channelId':'2'},{'channelId':'3'}],'invoker':{'id':0}},'type':'channelDeleted'}"},
        {"notifyclientupdated clid=4 client_away=1",
         "{'payload':{'clientId':4,'properties':{'away':true}},'type':'clientPropertiesUpdated'}"},
        {"notifyserveredited reasonid=10 virtualserver_name=S",
         "{'payload':{'properties':{'name':'S'},'reasonId':10},'type':'serverEdited'}"},
        {"setwhisperlist cidc=1 id=4|id=9",
         "{'payload':{'':[{'id':'4'},{'id':'9'}],'cidc':'1'},'type':'setWhisperList'}"},
    });
}

TEST(Web_Json, MessagesBecomeCommands) {
    const Log_Capture log;
    // Text after a complete JSON value makes the whole message invalid, and the refusal is logged.
    EXPECT_FALSE(json_string_to_command(json("{'type':'x'} y")));
    EXPECT_TRUE(log.contains("json_string_to_command - "));

    // Nesting of 60,000 levels would exhaust the stack if parsing, walking or freeing the value
    // recursed once per level.
    const std::string deep = std::string(60'000, '[') + std::string(60'000, ']');
    // Names depend on the command: password becomes cpw for clientmove but stays password for
    // channelmove. Null and the empty string give a bare name, true gives 1, and fractions get
    // four decimals. Nested values under unlisted names are dropped, as is a return code that
    // isn't a string. In a channels list, the 7 that isn't an object still takes a section, hence
    // the empty one in "cid=1||cid=2 y=3". A missing name in type, or a number beyond double range
    // like 1e999, refuses the message.
    for (const auto& [message, command] : std::initializer_list<Translation>{
             {"{'type':'ClientMove','payload':{'clientId':5,'channelId':'2','password':'a b'},'returnCode':'x1'}",
              "clientmove cid=2 clid=5 cpw=a\\sb return_code=x1"},
             {"{'type':'clientkick','payload':{'clients':[{'id':1},{'id':2}],'reasonId':5,'message':'bye','"
              "continueOnError':false}}",
              "clientkick -continueonerror reasonmsg=bye reasonid=5 clid=1|clid=2"},
             {"{'type':'channelMove','payload':{'channelId':3,'parent':1,'password':'p'},'returnCode':7}",
              "channelmove cid=3 cpid=1 password=p"},
             {"{'type':'x','payload':{'a':null,'b':'','c':true,'d':-1,'e':0.25,'f':{'g':1},'h':[1],'i':"
              "18446744073709551615}}",
              "x a b c=1 d=-1 e=0.2500 i=18446744073709551615"},
             {"{'type':'x','payload':{'channels':[{'id':1},7,{'id':2,'y':3}]}}", "x cid=1||cid=2 y=3"},
             {"{'type':'x','payload':['a','b']}", "x 0=a 1=b"},
             {concat("{'type':'x','payload':{'clients':[{'id':", deep, "},", deep, "]},'returnCode':", deep, "}"), "x"},
             {"{'type':7}", ""},
             {"{'type':''}", ""},
             {"{'type':'x','payload':1e999}", ""},
         }) {
        // The deep message is over 360,000 characters long, so a failure prints just the first
        // 100.
        EXPECT_EQ(json_string_to_command(json(message)).value_or(""), command) << message.substr(0, 100);
    }
}

} // namespace
} // namespace com::zentravox::test
