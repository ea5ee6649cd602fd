/*
 * Feeds raw reply bytes to a Response_Parser and compares the parsed response, the error text or
 * the keep-alive terms with what is expected. A test makes a new parser for each reply, since the
 * parser carries its state from one parse call to the next. An empty piece of input stands for the
 * end of the stream.
 */
#include "http/core/response_parser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace com::zentravox::http {
namespace {

using enum RequestResponseError;
using testing::ElementsAre;
using testing::Pair;

TEST(ResponseParser, ReadsAReplyThatIsCutAnywhere) {
    constexpr std::string_view reply =
        "HTTP/1.1 100 Continue\r\n\r\n"
        "HTTP/1.1 103 Early Hints\r\nLink: </style>\r\n\r\n"
        "HTTP/1.1 201 Made It\r\nSet-Thing: a\r\nEmpty:\r\nset-thing: B\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\nabc\r\n2;note\r\nde\r\n0\r\nTrailer: late\r\n\r\n";
    // The cut runs from 1 to size - 1, so both pieces hold at least one byte. An empty piece would
    // mean the end of the stream, and the last byte has to be missing from the first piece for the
    // message to be incomplete there.
    for (std::size_t cut = 1; cut < reply.size(); ++cut) {
        SCOPED_TRACE(cut);
        Response_Parser parser;
        ASSERT_TRUE(parser.parse(reply.substr(0, cut)).ok());
        ASSERT_FALSE(parser.message_complete());
        ASSERT_TRUE(parser.parse(reply.substr(cut)).ok());
        ASSERT_TRUE(parser.message_complete());

        const Response& response = parser.response();
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.status_message, "Made It");
        EXPECT_EQ(response.body, "abcde");
        // Names come out in lower case and sorted. The two set-thing lines are joined as "a, B" in
        // the order they came, the trailer after the last chunk joins the headers, and the Link of
        // the interim 103 reply leaves no trace.
        EXPECT_THAT(response.headers, ElementsAre(Pair("empty", ""), Pair("set-thing", "a, B"), Pair("trailer", "late"),
                                                  Pair("transfer-encoding", "chunked")));
    }
}

TEST(ResponseParser, SaysWhatIsWrongWithAReply) {
    const std::pair<std::string, const char*> cases[]{
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nab", "junk after message"},
        {"HTTP/1.1 101 Go\r\nConnection: upgrade\r\nUpgrade: other\r\n\r\n", "upgrade not supported"},
        {"SSH-2.0-server\r\n", "invalid constant string"},
        {"HTTP/1.1 200 OK\r\nLong: " + std::string(100'000, 'x'), "too many header bytes seen; overflow detected"},
    };
    for (const auto& [reply, text] : cases) EXPECT_EQ(Response_Parser().parse(reply), IOResult(PROTOCOL_ERROR, text));
}

TEST(ResponseParser, TakesTheEndOfTheStreamOnlyForTheEndOfABodyWithoutLength) {
    // Four body bytes are too few for a length of 5, and the chunked body lacks its closing zero
    // chunk. After a lone 100 no byte of the final reply has come, which counts as IO_ERROR and
    // not as a malformed message.
    const std::pair<std::string_view, RequestResponseError> cases[]{
        {"HTTP/1.1 200 OK\r\n\r\nbody", OK},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nbody", PROTOCOL_ERROR},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n", PROTOCOL_ERROR},
        {"HTTP/1.1 200 OK\r\nServ", PROTOCOL_ERROR},
        {"HTTP/1.1 100 Continue\r\n\r\n", IO_ERROR},
    };
    for (const auto& [reply, error] : cases) {
        Response_Parser parser;
        EXPECT_TRUE(parser.parse(reply).ok()) << reply;
        EXPECT_EQ(parser.parse({}).error, error) << reply;
        EXPECT_EQ(parser.message_complete(), error == OK) << reply;
    }
}

TEST(ResponseParser, ReservesLittleForAnAnnouncedLength) {
    Response_Parser parser;
    EXPECT_TRUE(parser.parse("HTTP/1.1 200 OK\r\nContent-Length: 900000000000000\r\n\r\n").ok());
    // The bound is 4 MiB against some 900 TB announced, so the header alone must not decide how
    // much memory is taken.
    EXPECT_LT(parser.response().body.capacity(), 4U << 20);
}

TEST(ResponseParser, ReadsTheTermsOfKeepAlive) {
    // The terms are the reuse flag, the timeout and the maximum, with 0 for a number that is
    // absent or unreadable. Without the comma, "timeout=3 max=4" yields neither number, and a
    // close discards even a readable timeout.
    const std::pair<std::string, Keep_Alive> cases[]{
        {"HTTP/1.1 204 OK\r\n", {true, 0, 0}},
        {"HTTP/1.1 204 OK\r\nKeep-Alive: timeout=30, max=100\r\n", {true, 30, 100}},
        {"HTTP/1.1 204 OK\r\nKeep-Alive: timeout=-1, max=x\r\n", {true, 0, 0}},
        {"HTTP/1.1 204 OK\r\nKeep-Alive: timeout=3 max=4\r\n", {true, 0, 0}},
        {"HTTP/1.1 204 OK\r\nKeep-Alive: timeout=3\r\nConnection: close\r\n", {false, 0, 0}},
        {"HTTP/1.0 204 OK\r\n", {false, 0, 0}},
    };
    for (const auto& [head, terms] : cases) {
        Response_Parser parser;
        EXPECT_TRUE(parser.parse(head + "\r\n").ok());
        EXPECT_EQ(parser.get_keep_alive_params(), terms) << head;
    }
}

} // namespace
} // namespace com::zentravox::http
