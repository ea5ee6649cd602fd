/*
 * Posts forms over loopback and compares the raw bytes that arrive with the expected request. The
 * fixture owns the listening socket, where the kernel queues connections, so posts can be made
 * before next_request accepts them one at a time. The poster works meanwhile with a time limit
 * given at its construction.
 */
#include "server/extras/net/http_post.hpp"

#include <gmock/gmock.h>
#include <boost/asio.hpp>

namespace com::zentravox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

struct Form_Post : testing::Test {
    /// Answers the next connection, and gives all that it carried.
    std::string next_request() {
        tcp::socket socket = acceptor.accept();
        asio::write(socket, asio::buffer("HTTP", 4));
        std::string request;
        // The read runs until the poster closes; passing a code keeps that end of stream from
        // throwing.
        boost::system::error_code end;
        asio::read(socket, asio::dynamic_buffer(request), end);
        return request;
    }

    asio::io_context context;
    tcp::acceptor acceptor{context, {asio::ip::address_v4::loopback(), 0}};
    const std::uint16_t port = acceptor.local_endpoint().port();
};

TEST_F(Form_Post, PostsArriveWholeAndInOrderExceptThoseThatWouldInjectHeaders) {
    const std::string large(8'000'000, 'x');
    HTTPPost poster(port, std::chrono::minutes(1));
    poster.post("127.0.0.1", "/first", "a=b c&d");
    poster.post("127.0.0.1", "/ HTTP/1.1\r\nEvil: yes", "");
    poster.post("127.0.0.1", "/last", large);

    // The length 9 counts the seven bytes of a=b+c&d and the closing line break.
    EXPECT_EQ(next_request(),
              "POST /first HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Zentravox\r\nContent-Length: 9\r\n"
              "Accept-Language: de-de,de;q=0.8,en-us;q=0.5,en;q=0.3\r\n"
              "Accept-Encoding: gzip, deflate\r\nAccept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"
              "Host: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\na=b+c&d\r\n");
    // The second connection already carries /last, so the path with line breaks opened none.
    const std::string last = next_request();
    EXPECT_TRUE(last.starts_with("POST /last ") && last.ends_with("\r\n\r\n" + large + "\r\n"));
    poster.waitUntilEmpty();
}

TEST_F(Form_Post, ASilentServerDelaysTheEndOnlyForAWhileAndEveryPostIsAttempted) {
    {
        HTTPPost poster(port, std::chrono::milliseconds(50));
        for (int i = 0; i < 3; ++i) poster.post("127.0.0.1", "/", "");
    }
    // Without blocking, accept throws when no connection is queued, so three quiet calls prove
    // three attempts.
    acceptor.non_blocking(true);
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(acceptor.accept());

    acceptor.close();
    EXPECT_FALSE(HTTPPost(port).sendPost("127.0.0.1", "/", ""));
}

} // namespace
} // namespace com::zentravox
