/*
 * Checks how a header value is split at commas into items and how tokens and parameters are then
 * looked up by lower-case name.
 */
#include "http/core/http_header.hpp"

#include <gtest/gtest.h>

namespace com::zentravox::http {
namespace {

TEST(HttpHeader, KeepsTheElementsUpToTheFirstFault) {
    // A comma at the very end or start is accepted, the latter giving an empty item, but "a, " and
    // "a,,b" are faults. Inside quotes neither a comma nor an escaped quote ends the item.
    const struct {
        const char* value;
        std::vector<std::string> items;
        bool parse_error;
    } cases[]{
        {"", {}, false},
        {"timeout=5 ,\tmax=100", {"timeout=5", "max=100"}, false},
        {"a,", {"a"}, false},
        {",a", {"", "a"}, false},
        {R"(x="1, \"2", y)", {R"(x="1, \"2")", "y"}, false},
        {"a b", {"a"}, true},
        {"a, ", {"a"}, true},
        {"a,,b", {"a"}, true},
        {R"("abc)", {}, true},
        {R"(a, "b\)", {"a"}, true},
    };
    for (const auto& [value, items, parse_error] : cases) {
        const HttpHeader header(value);
        EXPECT_EQ(header.items(), items) << value;
        EXPECT_EQ(header.parse_error(), parse_error) << value;
    }
}

TEST(HttpHeader, FindsTokensAndParametersInAnyCase) {
    const HttpHeader header(R"(Keep-Alive, maximum=1, MAX=7s, max=8, timeout="5", Name=Value, Close)");
    EXPECT_EQ(header.lower_last_item(), "close");
    EXPECT_TRUE(header.contains_lower_token("keep-alive"));
    EXPECT_FALSE(header.contains_lower_token("keep"));
    EXPECT_EQ(header.get_lower_param_value("name"), "Value");

    bool ok = false;
    // "maximum" does not match, since the whole name counts. Of MAX=7s and max=8 the first wins,
    // and its number ends at the "s".
    EXPECT_EQ(header.get_lower_param_value("max", ok), 7);
    EXPECT_TRUE(ok);
    // The quoted value does not start with a digit, so the result is 0 and ok becomes false.
    EXPECT_EQ(header.get_lower_param_value("timeout", ok), 0);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace com::zentravox::http
