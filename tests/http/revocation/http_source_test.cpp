/*
 * Signs small lists, wraps them in replies and passes them through a canned transport to
 * Get_Revocation_List_HTTP. The outcome is either the set of keys or a refusal, depending on
 * status, signature, certificate chain and encoding. The refusal tests start from a reply that
 * would be accepted and spoil one thing, so that each check is met on its own. The reading of
 * Cache-Control is tested directly.
 */
#include "http/revocation/http_source.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "http/revocation/list_service.hpp"

namespace com::zentravox3::zv_common {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
using zentravox::native_http::Response;

constexpr seconds default_age = 1h;

struct Canned_Transport final : IRevocation_List_HTTP_Get_Data {
    explicit Canned_Transport(Response reply) : response(std::move(reply)) {}

    // Calls back before it returns, so a fetch is over when get_list returns and the callback may
    // refer to local variables.
    bool request(const std::string&, Callback callback) override {
        callback({{}, response});
        return true;
    }
    void cancel() override {}

    Response response;
};

class HttpSource : public testing::Test {
protected:
    Response reply_of(const std::string& body, const zvxcert::Certificate& certificate) const {
        const auto [signature, chain] = service.sign(body, certificate);
        // The middle parts of the two header names differ on purpose: the source finds them by
        // their "x-" and their ending.
        return {
            200,
            "OK",
            {{"x-a-zvx-signature", signature}, {"x-b_c-d-zvx-certificate", chain}, {"cache-control", "max-age=600"}},
            body};
    }

    /// The keys, or nothing after a failure.
    std::optional<Key_Set> fetch(Response reply, const std::string& url = "https://lists.test/path") const {
        // Stays empty after a failure, which keeps a refusal apart from a valid list without
        // entries.
        std::optional<Key_Set> result;
        int calls = 0;
        Get_Revocation_List_HTTP source(url, std::make_unique<Canned_Transport>(std::move(reply)), root_key);
        source.get_list(
            [&](const std::shared_ptr<const Key_Set>& keys, seconds max_age) {
                ++calls;
                if (keys) result = *keys;
                // After a failure the default age is reported, even though the refused reply
                // itself says 600 seconds.
                EXPECT_EQ(max_age, keys ? 600s : default_age);
            },
            default_age);
        EXPECT_EQ(calls, 1);
        return result;
    }

    const List_Service service;
    const certificates::Root_Key root_key = service.root_key();
    const zvxcert::Certificate website = List_Service::website("lists.test");
    const std::string list = list_of({entry_of('a')});
};

TEST_F(HttpSource, TakesTheEntriesThatAreKeys) {
    // Entries of 31 and 33 bytes are skipped without spoiling the list, and the repeated 'a'
    // counts once.
    const std::string body =
        list_of({entry_of('a'), entry_of('b', 31), entry_of('c', 33), entry_of('a'), entry_of('d')});
    EXPECT_EQ(fetch(reply_of(body, website)), (Key_Set{key_of('a'), key_of('d')}));
    EXPECT_EQ(fetch(reply_of("", website)), Key_Set());
}

TEST_F(HttpSource, RefusesAReplyThatWasTamperedWith) {
    // The lambdas capture nothing and so convert to plain function pointers, which lets one table
    // hold them all.
    const std::pair<const char*, void (*)(Response&)> faults[]{
        {"another status", [](Response& reply) { reply.status = 206; }},
        {"a flipped bit", [](Response& reply) { reply.body.back() ^= 1; }},
        {"no signature", [](Response& reply) { reply.headers.erase("x-a-zvx-signature"); }},
        {"no chain", [](Response& reply) { reply.headers.erase("x-b_c-d-zvx-certificate"); }},
        {"two signatures",
         [](Response& reply) { reply.headers["x--zvx-signature"] = reply.headers["x-a-zvx-signature"]; }},
        {"a short signature", [](Response& reply) { reply.headers["x-a-zvx-signature"].resize(84); }},
        {"a signature that is no Base64", [](Response& reply) { reply.headers["x-a-zvx-signature"] = "?!"; }},
        {"a chain that is no Base64", [](Response& reply) { reply.headers["x-b_c-d-zvx-certificate"] = "?!"; }},
        {"a chain that is cut", [](Response& reply) { reply.headers["x-b_c-d-zvx-certificate"].resize(20); }},
        {"a chain without certificates", [](Response& reply) { reply.headers["x-b_c-d-zvx-certificate"] = "AQ=="; }},
    };
    const Response genuine = reply_of(list, website);
    // Shows that the unspoiled reply is accepted. Without this the refusals below could have some
    // other cause.
    ASSERT_TRUE(fetch(genuine));
    for (const auto& [name, spoil] : faults) {
        Response reply = genuine;
        spoil(reply);
        EXPECT_FALSE(fetch(reply)) << name;
    }
}

TEST_F(HttpSource, RefusesASignerWhoIsNotTheWebsiteNow) {
    const std::pair<const char*, void (*)(zvxcert::Certificate&)> faults[]{
        {"another host", [](zvxcert::Certificate& signer) { signer.name = "other.test"; }},
        {"another type", [](zvxcert::Certificate& signer) { signer.cert_type = zvxcert::Certificate_Type::CODE; }},
        {"expired", [](zvxcert::Certificate& signer) { signer.valid_to = std::time(nullptr) - 1; }},
        {"not yet valid", [](zvxcert::Certificate& signer) { signer.valid_from = signer.valid_to - 1; }},
    };
    for (const auto& [name, spoil] : faults) {
        zvxcert::Certificate signer = website;
        // The certificate is altered before it signs, so signature and chain are correct and just
        // the signer's details are wrong.
        spoil(signer);
        EXPECT_FALSE(fetch(reply_of(list, signer))) << name;
    }
    // The port is part of the name that is compared: a certificate for "lists.test" does not cover
    // "lists.test:8443".
    EXPECT_FALSE(fetch(reply_of(list, website), "https://lists.test:8443/path"));
    EXPECT_FALSE(fetch(reply_of(list, website), "ftp://lists.test/path"));
}

TEST_F(HttpSource, RefusesAListUnderAnotherRoot) {
    Response reply = reply_of(list, website);
    // Signature and chain fit each other here but lead to the root key of a second service, while
    // fetch checks against the first.
    const auto [signature, chain] = List_Service().sign(list, website);
    reply.headers = {{"x-a-zvx-signature", signature}, {"x-a-zvx-certificate", chain}};
    EXPECT_FALSE(fetch(reply));
}

TEST_F(HttpSource, RefusesASignedBodyThatIsNoList) {
    // The addition announces an entry of 32 bytes and supplies 10. It is signed along with the
    // rest, so the signature holds and the decoding fails, and the valid entry before it is not
    // kept either.
    EXPECT_FALSE(fetch(reply_of(list + "\x0A\x20 cut short", website)));
}

TEST(MaxAge, IsThatOfTheFirstSuchDirective) {
    // The first max-age decides even if it is unreadable: "max-age=, max-age=5" gives the default
    // and not 5. Names are compared with their case, s-maxage is a different directive, and a
    // number too large for seconds is capped at the maximum.
    const std::pair<const char*, seconds> cases[]{
        {"public, \tmax-age=600 , max-age=5", 600s},
        {"max-age=0", 0s},
        {"max-age=18446744073709551615", seconds::max()},
        {"", default_age},
        {"public, , s-maxage=5", default_age},
        {"MAX-AGE=600", default_age},
        {"max-age=, max-age=5", default_age},
        {"max-age=ten", default_age},
        {"max-age=-1", default_age},
        {"max-age=1=2", default_age},
    };
    for (const auto& [value, age] : cases) {
        EXPECT_EQ(Get_Revocation_List_HTTP::get_max_age_from_cache_control(value, default_age), age) << value;
    }
}

} // namespace
} // namespace com::zentravox3::zv_common
