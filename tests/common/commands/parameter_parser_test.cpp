#include "common/commands/parameter_parser.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace com::zentravox {
namespace {

/// Each set in brackets, and each item in angles.
std::string structure_of(StringRef text) {
    std::string structure;
    for (const ParameterParser& set : MultiParameterParser(ParameterParser(text))) {
        structure += '[';
        for (std::size_t i = 0; i < set.getParamCount(); ++i) structure += '<' + set.getParam(i) + '>';
        structure += ']';
    }
    return structure;
}

TEST(ParameterParser, EveryTextParses) {
    const std::pair<StringRef, StringRef> cases[] = {
        {"", ""},
        {" \r\n", ""},
        {"|| |", ""},
        {"cmd", "[<cmd>]"},
        {"\n cmd   a=1| \r\n", "[<cmd><a=1>]"},
        {"|cmd", "[<cmd>]"},
        {"cmd a=1||b=2", "[<cmd><a=1>][<b=2>]"},
        {"cmd a=1 |b=2", "[<cmd><a=1><b=2>]"},
        {"cmd| a", "[<cmd>][<a>]"},
        {R"(cmd a= =x b=x\sy)", "[<cmd><a=><=x><b=x y>]"},
    };
    for (const auto& [text, structure] : cases) EXPECT_EQ(structure_of(text), structure) << text;
}

TEST(ParameterParser, AWholeCommandSeesAllSetsAndASetOnlyItself) {
    std::optional<ParameterParser> command(" cmd a==1|b=x\\sy|");
    EXPECT_EQ(command->command_name(), "cmd");
    EXPECT_EQ(command->getParamString(), "cmd a==1|b=x\\sy");
    EXPECT_EQ(command->getParamValue("a"), "=1");
    EXPECT_EQ(command->getUnescapedParamValue("b"), "x\\sy");

    MultiParameterParser sets(*command);
    command.reset();
    const ParameterParser* first = sets.getNext();
    EXPECT_FALSE(first->existsParam("b"));
    EXPECT_EQ(first->getParam(2), "");
    EXPECT_EQ(sets.getNext()->getParamString(), "b=x\\sy");
    EXPECT_EQ(sets.getNext(), nullptr);
}

TEST(ParameterParser, TheHintWalksRepeatedNamesAndWraps) {
    const ParameterParser command("cmd a=1 a=2 b=3");
    std::size_t hint = 0;
    for (const int expected : {1, 2, 1}) EXPECT_EQ(command.getParamValueInt("a", hint), expected);
    EXPECT_EQ(command.getParamIndex("A", hint), ParameterParser::npos);
    EXPECT_EQ(hint, 2u);
    EXPECT_TRUE(command.existsParam("b", hint));
    EXPECT_EQ(hint, 3u);
    hint = 1000;
    EXPECT_EQ(command.getParamValueInt("a", hint), 1);
}

TEST(ParameterParser, GettersTellAbsentFromUnconvertible) {
    const ParameterParser command("cmd big=65536 empty= bare");
    const std::pair<StringRef, Error> cases[] = {{"big", Error::convert_error},
                                                 {"empty", Error::convert_error},
                                                 {"bare", Error::convert_error},
                                                 {"absent", Error::parameter_not_found}};
    for (const auto& [name, error] : cases) {
        std::uint16_t value = 1;
        EXPECT_EQ(command.get(name, value), error) << name;
        EXPECT_EQ(value, 0);
        EXPECT_EQ(command.find<std::uint16_t>(name), std::nullopt);
    }
    EXPECT_EQ(command.getParamValue("bare"), "");
    EXPECT_EQ(command.getLastError(), Error::ok);
    EXPECT_EQ(command.getOptionalParamValueID("big"), 0);
    EXPECT_EQ(command.getLastError(), Error::convert_error);
    EXPECT_EQ(command.getOptionalParamValueID("absent"), std::nullopt);
    EXPECT_EQ(command.getLastError(), Error::ok);
}

TEST(ParameterParser, ABareFlagIsSetButIsNoBoolean) {
    struct Case {
        StringRef text;
        std::optional<bool> value;
        bool flag;
    };
    const Case cases[] = {{"a=1", true, true},   {"a=true", true, true},    {"a=TRUE", true, true},
                          {"a=0", false, false}, {"a=false", false, false}, {"a=FALSE", false, false},
                          {"a=True", {}, false}, {"a", {}, true},           {"a=", {}, true}};
    for (const auto& [text, value, flag] : cases) {
        const ParameterParser command(text);
        EXPECT_EQ(command.find<bool>("a"), value) << text;
        EXPECT_EQ(command.isParamValueBool("a"), flag) << text;
        EXPECT_EQ(command.isParamValueBoolNeg("a"), flag) << text;
    }
    EXPECT_FALSE(ParameterParser().isParamValueBool("a"));
    EXPECT_TRUE(ParameterParser().isParamValueBoolNeg("a"));
}

} // namespace
} // namespace com::zentravox
