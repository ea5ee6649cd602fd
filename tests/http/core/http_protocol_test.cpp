// The turns of a request that a real network does not take on demand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "http/core/fake_transport.hpp"
#include "http/core/http_client.hpp"

namespace com::zentravox::http {
namespace {

using enum RequestResponseError;
using testing::ElementsAre;
using testing::IsEmpty;

class Protocol : public testing::Test {
protected:
    // The client takes ownership of the factory, so the raw pointer may be used only while the
    // client is there.
    Protocol() { client.emplace(std::unique_ptr<Fake_Factory>(factory)); }

    RequestInAction get(const std::string& url = "http://host/") {
        return client->get(Request(URL::parse_from_string(url)), {},
                           [this](const auto& response) { outcomes.push_back(response->error); });
    }

    Fake_Factory* const factory = new Fake_Factory;
    std::optional<HttpClient> client;
    std::vector<RequestResponseError> outcomes;
};

TEST_F(Protocol, TriesOneMoreConnectionWhenTheHeadCannotBeWritten) {
    get();
    // The failed write makes the client drop this connection and place a new order before deliver
    // returns. The second connection then succeeds.
    EXPECT_TRUE(factory->deliver(IO_ERROR).expired());
    factory->deliver();

    get();
    // After a second failure there is no third try, and the later error is the one reported.
    factory->deliver(SSL_ERROR);
    factory->deliver(IO_ERROR);

    get();
    // A timeout is reported at once, without another connection.
    factory->deliver(TIMEOUT);

    EXPECT_THAT(outcomes, ElementsAre(OK, IO_ERROR, TIMEOUT));
    EXPECT_THAT(factory->orders, IsEmpty());
}

TEST_F(Protocol, ReportsACancellationOnceAndAtOnceWhileItWaitsForAConnection) {
    const RequestInAction request = get();
    request.cancelRequest();
    EXPECT_THAT(outcomes, ElementsAre(CANCELED));

    // The second cancel changes nothing, and a connection that arrives now is released without a
    // second report.
    request.cancelRequest();
    EXPECT_TRUE(factory->deliver().expired());
    EXPECT_THAT(outcomes, ElementsAre(CANCELED));
}

TEST_F(Protocol, IsCancelledWhenItsConnectionComesAfterTheClientHasGone) {
    get();
    // The order is taken out first, because the factory belongs to the client and must not be
    // touched after the reset.
    const auto order = std::move(factory->orders.at(0));
    client.reset();
    order(std::make_shared<Fake_Connection>(), OK);
    EXPECT_THAT(outcomes, ElementsAre(CANCELED));
}

TEST_F(Protocol, AsksForNoConnectionWithAnInvalidUrl) {
    get("host").cancelRequest();
    // The text has no scheme, so the request fails inside get(), and cancelling it afterwards adds
    // no second outcome.
    EXPECT_THAT(outcomes, ElementsAre(INVALID_URL));
    EXPECT_THAT(factory->orders, IsEmpty());
}

TEST(RequestResponseError, HasANameForEveryValue) {
    EXPECT_EQ(RequestResponseError_to_string(INVALID_URL), "INVALID_URL");
    // Values without a name, negative ones included, are printed as their number.
    EXPECT_EQ(RequestResponseError_to_string(RequestResponseError{15}), "unknown error 15");
    EXPECT_EQ(RequestResponseError_to_string(RequestResponseError{-1}), "unknown error -1");
}

} // namespace
} // namespace com::zentravox::http
