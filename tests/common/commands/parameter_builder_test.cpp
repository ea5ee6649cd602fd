#include "common/commands/parameter_builder.hpp"

#include <gtest/gtest.h>

#include <random>

#include "common/commands/parameter_parser.hpp"

namespace com::zentravox {
namespace {

TEST(ParameterBuilder, WritesEveryKindOfValue) {
    ParameterBuilder builder("cmd");
    EXPECT_TRUE(builder.isOnlyCommandTag());
    builder.setIdent("id", 65535).setIdentAsInt("i", -5).setIdentAsUInt64("u", UINT64_MAX);
    builder.setIdentAsFloat("f", 0.5f).setIdentAsBool("b", true).add("byte", std::uint8_t{65});
    builder.add("text", "a b").setIdent("raw", "a/b", false).add("empty", "").add<const char*>("null", nullptr);
    EXPECT_FALSE(builder.isOnlyCommandTag());
    EXPECT_EQ(builder.getResult(),
              R"(cmd id=65535 i=-5 u=18446744073709551615 f=0.5000 b=1 byte=65 text=a\sb raw=a/b empty null)");
}

TEST(ParameterBuilder, BarsTakeNoBlankAndNeverEndTheText) {
    ParameterBuilder builder;
    builder.add("a", 1).nextParameterSet().insertPlainString("").insertPlainString("a=2 b");
    EXPECT_EQ(builder.nextParameterSet().nextParameterSet().getResult(), "a=1|a=2 b");
    builder.clearResult();
    EXPECT_EQ(builder.nextParameterSet().getResult(), "");
}

TEST(ParameterBuilder, KnowsAValidIdentifier) {
    EXPECT_TRUE(ParameterBuilder::isValidIdent("-Az_09"));
    for (const StringRef ident : {"a b", "a=", "a|", "ä"}) EXPECT_FALSE(ParameterBuilder::isValidIdent(ident));
}

void expect_to_survive(const std::string& value) {
    const auto text = ParameterBuilder("cmd").add("v", value).nextParameterSet().add("v", value).getResult();
    const MultiParameterParser sets{ParameterParser(text)};
    ASSERT_EQ(sets.getParameterParserCount(), 2u) << text;
    for (const ParameterParser& set : sets) ASSERT_EQ(set.find<std::string>("v"), value);
}

TEST(ParameterBuilder, AnyByteStringSurvivesTheParser) {
    expect_to_survive("");
    for (int byte = 0; byte < 256; ++byte) {
        expect_to_survive({static_cast<char>(byte)});
        for (const char special : StringRef("\\/ |=\r\n")) {
            expect_to_survive({special, static_cast<char>(byte)});
            expect_to_survive({static_cast<char>(byte), special});
        }
    }
    std::mt19937 random(1);
    std::string noise(100'000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    expect_to_survive(noise);
}

TEST(ParameterStrings, EscapesElevenCharacters) {
    EXPECT_EQ(ParameterStrings::escapeString("\\/ |\a\b\f\n\r\t\v=\"\x01ä"), R"(\\\/\s\p\a\b\f\n\r\t\v=")"
                                                                             "\x01ä");

    const std::string plain = "plain";
    std::string buffer = "kept:";
    EXPECT_EQ(&ParameterStrings::escapeString(plain, buffer), &plain);
    EXPECT_EQ(ParameterStrings::escapeStringRef("a b", buffer), R"(kept:a\sb)");
}

TEST(ParameterStrings, StrayBackslashesAreDropped) {
    EXPECT_EQ(ParameterStrings::unEscapeString("\\q\\"), "q");
    EXPECT_EQ(ParameterStrings::unEscapeString("x\\\xFFy"), "xy");
}

TEST(ParameterStrings, TakesAPathApart) {
    std::string path = R"(Lobby/Sub\/Room\s1/a\\//x\)";
    for (const StringRef element : {"Lobby", "Sub/Room 1", "a\\", "", "x"}) {
        EXPECT_EQ(ParameterStrings::getPathElement(path), element);
    }
    EXPECT_EQ(path, "");
}

} // namespace
} // namespace com::zentravox
