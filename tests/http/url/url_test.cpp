/*
 * Compares parsed text with whole URL values, then writes parsed URLs back as text, so the writing
 * checks rely on the parsing ones. The helpers of UrlParser are called directly: escapes are tried
 * in both directions, and paths and key-value lists are read into containers that are kept from
 * one call to the next. This shows what a call appends, what it overwrites and what its return
 * value counts.
 */
#include "http/url/url.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/url/url_parser.hpp"

namespace com::zentravox::http {
namespace {

using enum URL::Scheme;
using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

TEST(Url, IsSplitIntoItsPartsAsWritten) {
    // The fields after the flag are scheme, host, port, path, query and fragment. A missing or
    // empty port becomes the scheme's own, 80 or 443. Port digits end at the first other
    // character, so "8080abc" gives 8080 and the rest is dropped. Blanks are dropped in front but
    // kept at the end. The first # starts the fragment, which may itself hold ? and #.
    const std::pair<std::string, URL> cases[]{
        {"https://server:8443/a/b?x=1#top", {true, https, "server", 8443, "/a/b", "x=1", "top"}},
        {"https://Server", {true, https, "Server", 443, "", "", ""}},
        {"http://server:/x", {true, http, "server", 80, "/x", "", ""}},
        {"http://server:8080abc", {true, http, "server", 8080, "", "", ""}},
        {"http://server:65535", {true, http, "server", 65535, "", "", ""}},
        {"  http://server/a%20 ", {true, http, "server", 80, "/a%20 ", "", ""}},
        {"/server/x", {true, http, "server", 80, "/x", "", ""}},
        {"HTTPS://server", {true, http, "server", 80, "", "", ""}},
        {"://server", {true, http, "server", 80, "", "", ""}},
        {"http://server?a/b", {true, http, "server", 80, "", "a/b", ""}},
        {"http://server?#top", {true, http, "server", 80, "", "", "top"}},
        {"http://server#a?b#c", {true, http, "server", 80, "", "", "a?b#c"}},
    };
    for (const auto& [text, url] : cases) EXPECT_EQ(URL::parse_from_string(text), url) << text;
}

TEST(Url, NeedsAHostAndAPossiblePort) {
    // 65536 is one more than 16 bits hold, and 99999999999 is too large even for 32 bits, so the
    // range has to be checked before the number is narrowed.
    for (const char* text : {"", "  ", "server", "server:8080/x", "//server/x", "http://", "http://:80", "http://a:b",
                             "http://a:65536", "http://a:-1", "http://a:99999999999", "http://user:secret@a"}) {
        EXPECT_EQ(URL::parse_from_string(text), URL()) << text;
    }
    EXPECT_EQ(URL().toString(true), "");
}

TEST(Url, IsWrittenWithoutItsDefaultPort) {
    const URL full = URL::parse_from_string("https://server:8443/a/b?x=1#top");
    EXPECT_EQ(full.toString(true), "https://server:8443/a/b?x=1#top");
    // With false, the query and the fragment are left out.
    EXPECT_EQ(full.toString(false), "https://server:8443/a/b");
    EXPECT_EQ(URL::parse_from_string("http://server:80").toString(true), "http://server");
    EXPECT_EQ(URL::parse_from_string("https://server:443").toString(true), "https://server");
    // 80 is the default of http but not of https, so here it has to be written.
    EXPECT_EQ(URL::parse_from_string("https://server:80").toString(true), "https://server:80");
}

TEST(UrlParser, EscapesAndUnescapes) {
    EXPECT_EQ(UrlParser::urlEncode("a b~\xE4*-._"), "a+b%7E%E4*-._");
    // The length is given because the text ends in a decoded zero byte, at which a plain literal
    // would be cut to four characters.
    EXPECT_EQ(UrlParser::urlDecode("a+b%7e%00"), std::string("a b~\0", 5));
    // One bad escape empties the whole result, even the good "50" before it. The signs matter
    // because common number parsers would accept "-1" and "+1".
    for (const char* bad : {"50%", "a%4", "%zz", "%4z", "%-1", "%+1"}) EXPECT_EQ(UrlParser::urlDecode(bad), "") << bad;
    EXPECT_EQ(UrlParser::toChar("e4"), '\xE4');
    EXPECT_THROW(UrlParser::toChar("4g"), int);
}

TEST(UrlParser, AppendsTheSegmentsOfAPath) {
    std::vector<std::string> segments;
    EXPECT_EQ(UrlParser::parsePath(&segments, "a/b"), 0);
    EXPECT_EQ(UrlParser::parsePath(&segments, "/"), 0);
    // The result is the size of the list, not the number added: three segments here, then five
    // after two more. An empty segment between slashes counts, a final slash adds none, and a path
    // without a leading slash adds nothing.
    EXPECT_EQ(UrlParser::parsePath(&segments, "/a//b/"), 3);
    EXPECT_EQ(UrlParser::parsePath(&segments, "/c//"), 5);
    EXPECT_THAT(segments, ElementsAre("a", "", "b", "c", ""));
}

TEST(UrlParser, ReadsKeysAndValues) {
    std::vector<query_kv_t> list;
    EXPECT_EQ(UrlParser::parseKeyValueList(&list, "   ", false), -1);
    EXPECT_EQ(UrlParser::parseKeyValueList(&list, "&&", false), 0);
    // A part without = is a value with an empty key, as "c" shows.
    EXPECT_EQ(UrlParser::parseKeyValueList(&list, " a=1&b=&=3&c", false), 4);
    EXPECT_EQ(list, (std::vector<query_kv_t>{{"a", "1"}, {"b", ""}, {"", "3"}, {"", "c"}}));

    std::unordered_map<std::string, std::string> map;
    // With true, pairs that lack a key or a value are skipped. The result counts a=1, x=y=z and
    // a=2, although the last overwrites the first and the map ends with two entries.
    EXPECT_EQ(UrlParser::parseKeyValueMap(&map, "a=1&b=&=3&c&x=y=z&a=2", true), 3);
    EXPECT_THAT(map, UnorderedElementsAre(Pair("a", "2"), Pair("y", "z")));
}

} // namespace
} // namespace com::zentravox::http
