/*
 * Checks how long a connection is kept for further requests, and what limits still hold on a
 * reused one. The helper accepts once and then expects its requests on that connection, so a call
 * to it also proves that the client had given up the one before.
 */
#include "http/transport/client_fixture.hpp"

namespace com::zentravox::http {
namespace {

class KeepAlive : public Client_Fixture {
protected:
    KeepAlive() { options.keep_alive = true; }

    /// Has that many requests answered on one new connection.
    void serve(int requests, const std::string& header_lines = {}) {
        for (int i = 0; i < requests; ++i) {
            get(server.url());
            if (i == 0) server.accept();
            ASSERT_THAT(server.answer(ok_reply("again", header_lines)), StartsWith("GET")) << "request " << i;
            ASSERT_EQ(body(), "again");
        }
    }
};

TEST_F(KeepAlive, EndsAfterAsManyRequestsAsBothSidesAllow) {
    // The client stops at 14 by itself, and max=100 does not raise that. A smaller max leaves one
    // request fewer than it says: 3 gives 2, and 2 gives 1.
    const std::pair<std::string, int> cases[]{
        {"", 14},
        {"Keep-Alive: timeout=30, max=100\r\n", 14},
        {"Keep-Alive: max=3\r\n", 2},
        {"Keep-Alive: max=2\r\n", 1},
        {"Connection: close\r\n", 1},
    };
    for (const auto& [header, requests] : cases) {
        SCOPED_TRACE(header);
        serve(requests, header);
    }
    // Shows that the last case ended its connection too.
    serve(1);
}

TEST_F(KeepAlive, EndsWhenTheConnectionHasBeenIdleForTooLong) {
    serve(1, "Keep-Alive: timeout=1\r\n");
    // Returns only once the client closes, which it does here without a new request.
    EXPECT_EQ(server.read_to_end(), "");
    serve(1);
}

TEST_F(KeepAlive, CountsTheSizeOfEachReplyAfresh) {
    // One reply has 43 bytes, so three would break the limit if they were added up.
    options.max_reply_size = ok_reply("again").size();
    serve(3);
}

TEST_F(KeepAlive, LimitsTheTimeOfARequestOnAReusedConnection) {
    serve(1);
    options.max_request_time_seconds = 2;
    get(server.url());
    // No reply is sent, so only the client's time limit can end this read.
    EXPECT_THAT(server.read_to_end(), StartsWith("GET"));
    EXPECT_EQ(response().error, TIMEOUT);
}

} // namespace
} // namespace com::zentravox::http
