/*
 * Builds replies from ready-made headers and looks them up by exact name and by regular
 * expression, then checks which transport error codes equal which general condition.
 */
#include "http/native/http_reply.hpp"

#include <gtest/gtest.h>

#include "http/native/asio/voxhttp_error.hpp"

namespace com::zentravox::native_http {
namespace {

Http_Reply reply_with(Headers headers) {
    Response response;
    response.headers = std::move(headers);
    return {{}, std::move(response)};
}

TEST(HttpReply, FindsHeadersByTheirWholeName) {
    const Http_Reply reply = reply_with({{"x-b", "2"}, {"x-a", "1"}, {"ax-a", "3"}, {"x-a-b", "4"}});
    EXPECT_EQ(reply.get_response_header("x-a"), "1");
    // The lookup is case-sensitive, and a name that is not there gives an empty string.
    EXPECT_EQ(reply.get_response_header("X-A"), "");
    // The expression has to cover the whole name, so neither "ax-a" nor "x-a-b" is found.
    EXPECT_EQ(reply.get_header_from_regex(R"(x-\w)"), (Header_Pairs{{"x-a", "1"}, {"x-b", "2"}}));
    EXPECT_THROW(reply.get_header_from_regex("x-("), std::runtime_error);
}

TEST(HttpReply, MatchesTheLongestNamesThatAPeerCanSend) {
    // A matcher that recurses for each character could exhaust the stack on 80,000 dashes. The
    // first name fails just at its end, for lack of the suffix.
    const std::string name = "x-" + std::string(80'000, '-');
    const Http_Reply reply = reply_with({{name, "no"}, {name + "-zvx-signature", "yes"}});
    const Header_Pairs found = reply.get_header_from_regex(R"(x-[\w-]*-zvx-signature)");
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found.front().second, "yes");
}

TEST(HttpError, OfTheTransportEqualsOnlyItsGeneralCondition) {
    const auto code = [](int value) { return std::error_code(value, voxhttp_error_category()); };
    EXPECT_TRUE(code(0) == Condition::no_error);
    EXPECT_TRUE(code(6) == Condition::ssl_error);
    EXPECT_TRUE(code(8) == Condition::canceled);
    EXPECT_FALSE(code(1) == Condition::canceled);
    EXPECT_FALSE(code(2) == Condition::ssl_error);
}

} // namespace
} // namespace com::zentravox::native_http
