/*
 * Tests how a YAML file fills the start parameters and the chat and file transfer settings. Most
 * tests go through load(), which writes the file, names it in the command line variables and runs
 * the loader over them. The loader returns the settings and appends its complaints to the list of
 * errors, so the tests compare three things: settings, variables and errors. The last two tests
 * also use load_server_configuration(), which takes its variables from the process.
 */
#include "server/extras/config/config_loader.hpp"

#include <gmock/gmock.h>

#include "common/commands/parameter_builder.hpp"
#include "common/process/multi_purpose_singleton.hpp"
#include "common/properties/property_tables.hpp"
#include "strings/concat.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::server {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct Config_File : testing::Test {
    // The errors are cleared for each call but the command line variables are not, so a test that
    // loads repeatedly has to unset what it wants to see set again.
    Configuration load(std::string_view yaml) {
        errors.clear();
        test::write_file(path, yaml);
        command_line.setVariableAsString(YAMLFILE, path);
        return make_config_loader(errors)(&command_line);
    }

    test::Temp_Folder folder;
    const std::string path = folder / "server.yaml";
    Variables command_line{registeredCommandLineVariables(Role::server)};
    std::vector<std::string> errors;
};

// The port was given on the command line, so 1000 stands against the file's 2000. Both spellings
// of the file transfer key are accepted, and the later entry replaces the earlier one whole.
TEST_F(Config_File, SetsWhatTheCommandLineLeftOpen) {
    command_line.setVariableAsUInt(DEFAULT_VOICE_PORT, 1000);
    const Configuration config = load(R"(
default_voice_port: 2000
voice_ip: 127.0.0.1
webrtc_server_enabled: true
chat: {jwt shared secret: hush, token duration seconds: 60}
filetransfer: {settings: {token duration seconds: 1, key name: old, key value: AAAA}}
file transfer: {settings: {token duration seconds: -2, key name: new, key value: c2VjcmV0}}
)");
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(command_line.getVariableAsUInt(DEFAULT_VOICE_PORT), 1000u);
    EXPECT_EQ(command_line.getVariableAsString(VOICE_IP), "127.0.0.1");
    EXPECT_TRUE(command_line.getVariableAsBool(WEBRTC_SERVER_ENABLED));
    EXPECT_EQ(text_of(config.chat.jwt_shared_secret), "hush");
    EXPECT_EQ(config.chat.token_duration, 60s);
    EXPECT_EQ(text_of(config.file_transfer.settings.key.value), "secret");
    // The printed form leaves the key's value blank although it holds "secret", so a configuration
    // can be logged without giving the key away.
    EXPECT_EQ(concat(config.file_transfer),
              R"(httpfiletransfer::Config{API_Settings{"", -2s, Key_Settings{"new", ""}}})");
}

// Ten entries give ten errors in file order, repeated keys included. The last one has a key of
// five characters, which is no whole Base64 text, and it ends the reading, so voice_ip stays
// unset.
TEST_F(Config_File, ABadEntryIsReportedAndSkippedUntilABadKeyEndsTheReading) {
    const Configuration config = load(R"(
colour: blue
threads_voice_udp: 4
default_voice_port: many
[a, list]: as a key
api_keys: []
api_keys: none
chat: {jwt shared secret: hush}
chat: {token duration seconds: 5}
filetransfer: plain
filetransfer: {settings: {token duration seconds: 1, key name: new, key value: c2Vjc}}
voice_ip: 127.0.0.1
)");
    // The wording of these errors comes from the YAML library, so any of three fragments will do.
    const auto from_yaml = testing::AnyOf(HasSubstr("yaml-cpp"), HasSubstr("invalid node"), HasSubstr("operator[]"));
    EXPECT_THAT(errors,
                ElementsAre("unknown yaml key 'colour'", "can not set threads_voice_udp", from_yaml, from_yaml,
                            "Currently not supported in the SDK.", "api_keys is not a sequence of keys", testing::_,
                            from_yaml, from_yaml, "Error during base64 decode of http filetransfer setting key value"));
    // The first chat entry lacks a duration and is reported, yet its secret is kept, and the
    // second entry, which has no secret, does not clear it.
    EXPECT_EQ(text_of(config.chat.jwt_shared_secret), "hush");
    // Neither the duration nor the name of the rejected entry has been taken.
    EXPECT_EQ(config.file_transfer, serverlib::httpfiletransfer::Config{});
    EXPECT_FALSE(command_line.isVariableSet(VOICE_IP));
}

// Each value decodes to nothing or is no Base64 at all. The entry before it stays in force, and
// voice_ip after it is not reached.
TEST_F(Config_File, AKeyOfNoBytesEndsTheReading) {
    // Blank and "~" are YAML's null, which the YAML library would read as the text "null", itself good Base64.
    for (const std::string value : {R"("***")", R"("@@@@")", R"("====")", R"("* * *")", R"("\n")", "", "~"}) {
        command_line.unsetVariable(VOICE_IP);
        const Configuration config = load(concat(R"(
filetransfer: {settings: {token duration seconds: 1, key name: old, key value: c2VjcmV0}}
file transfer: {settings: {token duration seconds: 2, key name: new, key value: )",
                                                 value, R"(}}
voice_ip: 127.0.0.1
)"));
        EXPECT_THAT(errors, ElementsAre("Error during base64 decode of http filetransfer setting key value")) << value;
        EXPECT_EQ(config.file_transfer.settings.key.name, "old") << value;
        EXPECT_EQ(text_of(config.file_transfer.settings.key.value), "secret") << value;
        EXPECT_FALSE(command_line.isVariableSet(VOICE_IP)) << value;
    }
}

// Unlike a bad file transfer key, an empty secret costs just its own entry: the duration of 60 is
// dropped with it, but the reading goes on to voice_ip.
TEST_F(Config_File, AnEmptyChatSecretIsReportedAndNotTaken) {
    for (const std::string value : {R"("")", "", "~"}) {
        // A variable that is already set wins over the file, so without this the value of the
        // first round would satisfy the check in the later ones.
        command_line.unsetVariable(VOICE_IP);
        const Configuration config = load(concat("chat: {jwt shared secret: ", value, R"(, token duration seconds: 60}
voice_ip: 127.0.0.1
)"));
        EXPECT_THAT(errors, ElementsAre("Empty jwt shared secret in chat setting")) << value;
        EXPECT_THAT(config.chat.jwt_shared_secret, IsEmpty()) << value;
        EXPECT_EQ(config.chat.token_duration, 0s) << value;
        EXPECT_EQ(command_line.getVariableAsString(VOICE_IP), "127.0.0.1") << value;
    }
    // Quoted, the word is a text like any other.
    const Configuration config = load("chat: {jwt shared secret: 'null', token duration seconds: 60}");
    EXPECT_EQ(text_of(config.chat.jwt_shared_secret), "null");
    EXPECT_THAT(errors, IsEmpty());
}

// The text is parsed as a whole before anything is applied: the open brace in the second line also
// keeps the valid voice_ip before it from taking effect. The 100,000 open brackets must end in one
// error and not exhaust the stack.
TEST_F(Config_File, ADocumentThatIsNoMappingAppliesNothing) {
    for (const auto& [yaml, problems] : std::map<std::string, std::size_t>{
             {"", 0}, {"word", 0}, {"[1, 2]", 2}, {"voice_ip: a\nchat: {", 1}, {std::string(100'000, '['), 1}}) {
        load(yaml);
        EXPECT_EQ(errors.size(), problems) << yaml.substr(0, 20);
    }
    EXPECT_FALSE(command_line.isVariableSet(VOICE_IP));
}

TEST_F(Config_File, IsOpenedOnlyWhenNamed) {
    load_server_configuration(errors);
    EXPECT_THAT(errors, IsEmpty());

    command_line.setVariableAsString(YAMLFILE, path);
    make_config_loader(errors)(&command_line);
    // Nothing has written the file in this test. Value 2 of the generic category is the system's
    // "no such file" error.
    EXPECT_THAT(errors, ElementsAre("Could not open '" + path + "': generic:2"));
}

TEST_F(Config_File, ReachesTheStartParametersOfTheProcess) {
    test::write_file(path, "voice_ip: 127.0.0.9");
    MultiPurposeSingleton::setCommandLineParametersFromString(
        ParameterBuilder().add("yamlfile", path).getResult().c_str());
    load_server_configuration(errors);
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_EQ(MultiPurposeSingleton::getCommandLineVariableAsString(VOICE_IP), "127.0.0.9");
    // The singleton outlives the test, and its yamlfile parameter would otherwise reach later
    // tests in the same process, such as the one that expects no file to be named.
    MultiPurposeSingleton::destroyInstance();
}

} // namespace
} // namespace com::zentravox::server
