/*
 * Checks the helpers that filter, strip and cut UTF-8 text, for valid and for malformed input. The
 * filters change the text in place and return an error code, so two small wrappers take a copy,
 * expect success and hand back the result. The malformed cases call the helpers directly, because
 * there both the code and the partly changed text matter.
 */
#include <gtest/gtest.h>

#include "common/text/string_helper.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox {
namespace {

std::string filtered(std::string text, bool line_breaks, bool tabs, bool emoji_only) {
    EXPECT_EQ(StringHelper::filterOutEvilCharacters(text, line_breaks, tabs, emoji_only), Error::ok);
    return text;
}

std::string stripped(std::string text) {
    EXPECT_EQ(StringHelper::unicodeEnabledStripWhiteSpaceLeftAndRight(text), Error::ok);
    return text;
}

TEST(UnicodeFilters, ControlsGoAndTheFlagsChooseTheRest) {
    // The length is given because the text begins with a zero byte, at which a C string would end.
    const std::string controls("\0a\t\x1B-\r\n\x7F", 8);
    // A flag that is set removes its kind: here line breaks go and the tab stays, and in the next
    // call it is the other way round.
    EXPECT_EQ(filtered(controls, true, false, false), "a\t-");
    EXPECT_EQ(filtered(controls, false, true, true), "a-\r\n");

    const std::string wide = "\u0085ä\u2028☀\U00010000\U0001F600\U0001F650";
    EXPECT_EQ(filtered(wide, true, true, false), "ä☀\U0001F600");
    // With the last flag set only U+1F600 goes, and the separators and rare characters that the
    // previous call removed now stay.
    EXPECT_EQ(filtered(wide, true, true, true), "\u0085ä\u2028☀\U00010000\U0001F650");
}

TEST(UnicodeFilters, InvisibleCharactersAreCutFromTheEndsOnly) {
    EXPECT_EQ(stripped("\u3000 a\u200B b\t\u00A0"), "a\u200B b");
    // Line breaks are not among the characters that are stripped.
    EXPECT_EQ(stripped("\na\r"), "\na\r");
    EXPECT_EQ(stripped(" \uFEFF\u3164"), "");
}

TEST(UnicodeFilters, ABadSequenceEndsTheWorkWhereItStands) {
    // These are a lead byte without its continuation, a lone continuation, three overlong forms
    // and a value above U+10FFFF.
    for (const std::string bad : {"\xC3", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80"}) {
        std::string text = "\ta" + bad + '\t';
        EXPECT_EQ(StringHelper::filterOutEvilCharacters(text, true, true, false), Error::invalid_parameter);
        // The leading tab is already gone and the trailing one is still there: an error does not
        // restore the text.
        EXPECT_EQ(text, 'a' + bad + '\t');
        text = "\ta" + bad + '\t';
        EXPECT_EQ(StringHelper::unicodeEnabledStripWhiteSpaceLeftAndRight(text), Error::invalid_parameter);
        EXPECT_EQ(text, 'a' + bad + '\t');
    }
}

TEST(UnicodeFilters, OnlyTheCharacterFilterRefusesSurrogates) {
    // This is U+D800 written as three bytes.
    std::string surrogate = "\xED\xA0\x80";
    EXPECT_EQ(stripped(surrogate + ' '), surrogate);
    EXPECT_EQ(StringHelper::filterOutEvilCharacters(surrogate, true, true, false), Error::invalid_parameter);
}

TEST(UnicodeFilters, ATextIsCutByCharactersOrElseByBytes) {
    const test::Log_Capture log;
    EXPECT_EQ(StringHelper::getFirstNCharacters("ä€ü", 2), "ä€");
    EXPECT_EQ(StringHelper::getFirstNCharacters("ä€ü", 5), "ä€ü");
    EXPECT_TRUE(log.records().empty());
    // The text is invalid, so 3 counts bytes: two for the "ä" and one for 0xFF.
    EXPECT_EQ(StringHelper::getFirstNCharacters("ä\xFFxyz", 3), "ä\xFF");
    EXPECT_TRUE(log.contains("Invalid UTF-8 string passed to function"));
}

} // namespace
} // namespace com::zentravox
