/*
 * Checks when the pool reuses an idle connection, when it orders a new one and when it lets one
 * go. The helpers take a connection, give it back and fire its idle timeout, all on the calling
 * thread. Whether the pool still holds a connection is read from weak pointers.
 */
#include "http/core/connection_pool.hpp"

#include <gtest/gtest.h>

#include "http/core/fake_transport.hpp"

namespace com::zentravox::http {
namespace {

class ConnectionPool : public testing::Test {
protected:
    std::shared_ptr<HttpConnectionInfo> take(const std::string& host = "a", bool tls = true, bool force_new = false) {
        std::shared_ptr<HttpConnectionInfo> taken;
        pool->getConnection(host, 443, tls, force_new, options,
                            [&](const auto& info, const IOResult&) { taken = info; });
        // With a reusable connection the callback has already run and no order exists. Otherwise
        // the order is filled here, while the captured local is still alive.
        if (!factory.orders.empty()) factory.deliver();
        return taken;
    }

    // The info must be moved in or be a temporary, as a copy left with the caller would keep the
    // connection in use. Its state is set first, then the exchange releases the info once the weak
    // pointer has been made.
    static std::weak_ptr<HttpConnection> give_back(std::shared_ptr<HttpConnectionInfo> info, bool keep_alive = true) {
        info->connection->set_done(keep_alive, 0, 0);
        return std::exchange(info, nullptr)->connection;
    }

    static void time_out(const std::shared_ptr<HttpConnection>& connection) {
        static_cast<Fake_Connection&>(*connection).on_idle(connection.get());
    }

    std::shared_ptr<HttpConnectionPool> pool = std::make_shared<HttpConnectionPool>(std::make_unique<Fake_Factory>());
    // This refers into the pool, so pool must be declared first.
    Fake_Factory& factory = static_cast<Fake_Factory&>(*pool->get_factory());
    Options options;
};

TEST_F(ConnectionPool, HandsOutTheConnectionThatCameBackFirst) {
    auto early = take();
    auto late = take();
    // The connection taken last comes back first, so the order of return and the order of creation
    // give different answers.
    const auto first_back = give_back(std::move(late)).lock();
    const auto second_back = give_back(std::move(early)).lock();

    const auto forced = take("a", true, /*force_new=*/true);
    EXPECT_TRUE(forced->connection != first_back && forced->connection != second_back);
    const auto next = take();
    EXPECT_EQ(next->connection, first_back);
    EXPECT_EQ(take()->connection, second_back);
}

TEST_F(ConnectionPool, SharesAProxyAmongTargetsOnlyWithoutTls) {
    options.proxy_host = "proxy";
    for (const bool tls : {false, true}) {
        const auto idle = give_back(take("a", tls)).lock();
        const auto other = take("b", tls);
        // Without TLS an idle connection to the proxy serves another target as well; with TLS it
        // stays with its own target.
        EXPECT_EQ(other->connection == idle, !tls);
        EXPECT_EQ(other->identifier.connect_host, "proxy");
        EXPECT_EQ(other->identifier.target_host, "b");
    }
}

TEST_F(ConnectionPool, LetsGoOfWhatCannotBeUsedAgain) {
    EXPECT_TRUE(give_back(take(), /*keep_alive=*/false).expired());

    const auto idle_too_long = give_back(take());
    // The temporary from lock() keeps the connection alive during the callback and is gone before
    // the check.
    time_out(idle_too_long.lock());
    EXPECT_TRUE(idle_too_long.expired());

    auto in_use = take();
    const auto idle = give_back(take());
    // A timeout that reaches a connection in use must not cost the pool its idle one.
    time_out(in_use->connection);
    EXPECT_FALSE(idle.expired());

    pool->shutdown();
    EXPECT_TRUE(idle.expired());
    // After shutdown a returned connection is not kept, even with keep-alive.
    EXPECT_TRUE(give_back(std::move(in_use)).expired());
}

} // namespace
} // namespace com::zentravox::http
