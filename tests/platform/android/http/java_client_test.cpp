/*
 * Sends requests through a client that has Java carry them out, and checks the outcome that each
 * leaves in a mailbox. A local server shows the request as it was sent and supplies the reply,
 * while hosts such as silent.invalid make the Java side itself answer, fail or stay quiet. A
 * completion may come on another thread, so the tests take outcomes from the mailbox, and an empty
 * mailbox at the end shows that no request ended twice.
 */
#include <gmock/gmock.h>

#include "http/support/network.hpp"
#include "http/support/raw_server.hpp"
#include "platform/android/http/completions.hpp"
#include "platform/android/jni/bootstrap.hpp"
#include "standins/android_log/control.hpp"
#include "standins/java/jvm.hpp"
#include "support/wait.hpp"

namespace com::zentravox::native_http {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

struct Java_Client : testing::Test {
    // The JNI part is initialised before the client is made, because the client depends on it. A
    // derived fixture can pass a null machine.
    explicit Java_Client(JavaVM* vm = test::java_vm()) {
        zvxclient_android_initJni(vm, nullptr);
        client.emplace(Globals(), network->io());
    }

    Completion collect() {
        return [this](Error error, Response* response) {
            // The response is copied, so that the test can read it after the completion has
            // returned. A null response becomes an empty optional.
            outcomes.post({error, response ? std::optional(*response) : std::nullopt});
        };
    }

    Transaction get(const std::string& url) {
        return client->get(http::URL::parse_from_string(url), options, collect());
    }
    Outcome outcome() { return outcomes.next().value(); }

    test::Raw_Server server;
    // Members are destroyed from the last to the first: the client goes before the network thread,
    // and both before this mailbox, to which a completion may still post.
    test::Mailbox<Outcome> outcomes;
    // Optional, like the client, so that a test can shut them down early.
    std::optional<test::Network_Thread> network{std::in_place};
    std::optional<Client> client;
    Options options;
};

TEST_F(Java_Client, GetsALargeBodyFromANativeThreadThatIsDetachedAgain) {
    options = {.headers = {{"X-Token", "abc"}}, .user_agent = "Tester"};
    // Started on the network thread, which Java does not know, so the client has to attach it for
    // the call.
    network->run([&] { get(server.url("/list?page=2")); });
    const std::string body(300'000, 'x');
    server.accept();
    EXPECT_THAT(server.answer(test::ok_reply(body, "Via: a\r\nVia: b\r\n")),
                AllOf(StartsWith("GET /list?page=2 "), HasSubstr("X-Token: abc"), HasSubstr("User-Agent: Tester"),
                      Not(HasSubstr("Content-Type"))));

    const auto [error, response] = outcome();
    EXPECT_EQ(error.code, Condition::no_error);
    EXPECT_EQ(response->status, 200u);
    // Names are stored in lower case, and the values of a repeated header are joined with a comma.
    EXPECT_EQ(response->headers.at("via"), "a, b");
    // Compared inside EXPECT_TRUE so that a failure does not print 300,000 characters twice.
    EXPECT_TRUE(response->body == body);
    // Looks on the same thread as the request: without an environment there, it has been detached
    // again.
    network->run([] { EXPECT_EQ(test::java_env(), nullptr); });
}

TEST_F(Java_Client, PostsAndPutsThroughAProxyAndMindsTheSizeLimit) {
    // The limit is inclusive: "four" has exactly 4 bytes and passes, "eleven" has 6 and fails. The
    // host far.invalid cannot be resolved, so a request arrives here only by way of the proxy,
    // with the full URL in its first line.
    options = {.proxy = Proxy("127.0.0.1", server.port()), .max_reply_size = 4};
    const auto url = http::URL::parse_from_string("http://far.invalid/");
    client->post(url, options, "text/plain", std::string("form"), collect());
    server.accept();
    EXPECT_THAT(
        server.answer(test::ok_reply("four")),
        AllOf(StartsWith("POST http://far.invalid/ "), HasSubstr("Content-Type: text/plain"), EndsWith("\nform")));
    EXPECT_EQ(outcome().response->body, "four");

    client->put(url, options, "text/plain", "", collect());
    server.accept();
    EXPECT_THAT(server.answer(test::ok_reply("eleven")), StartsWith("PUT "));
    EXPECT_THAT(outcome().error.to_string(), StartsWith("Response too large: "));
}

TEST_F(Java_Client, IsCancelledOnce) {
    const Transaction request = get(server.url());
    server.accept();
    // Reads the request without answering it, so that it is still under way when it is cancelled.
    server.next_request();
    request.cancel();
    request.cancel();
    EXPECT_EQ(outcome().error.code, Condition::canceled);
}

TEST_F(Java_Client, EndsExactlyOnceHoweverTheJavaSideMisbehaves) {
    // The host picks the misbehaviour, and the text is how the error must begin. Every request is
    // also cancelled at once, which is what brings out the failing cancellation of "silent".
    const std::pair<std::string, const char*> cases[]{
        {"throws", "Unknown error: Error creating TransactionImplPeer: java.lang.IllegalArgumentException: refused"},
        {"odd-headers", "Unknown error: Error accessing response header value: java.lang.ArrayIndexOutOfBounds"},
        {"null-headers", "Unknown error: The status message and the headers must not be null"},
        {"twice", "Timeout"},
        {"silent", "Unknown error: Error cancelling transaction: java.lang.IllegalStateException"},
    };
    for (const auto& [host, text] : cases) {
        get("http://" + host + ".invalid/").cancel();
        // Takes one outcome per request. A surplus one would turn up in the next round or at the
        // end.
        const auto [error, response] = outcome();
        EXPECT_THAT(error.to_string(), StartsWith(text));
        EXPECT_FALSE(response);
    }
    get("http://mixed-case.invalid/");
    // Names that differ just in case become one entry with joined values.
    EXPECT_EQ(outcome().response->headers, (Headers{{"via", "OK, OK"}}));
    // Lets work that is still queued on the network thread finish, since a late second outcome
    // could otherwise slip past the next check.
    network->drain();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(Java_Client, AnAnswerAfterTheShutdownGoesNowhere) {
    get("http://silent.invalid/");
    // The request is still open when first the client and then its thread go.
    client.reset();
    network.reset();

    JNIEnv* const env = test::java_env();
    const jclass peer = env->FindClass("com/zentravox/native_http/TransactionImplPeer");
    // Has Java complete the open request now. The native side must notice that its client is gone,
    // without an exception in Java and without an outcome.
    env->CallStaticVoidMethod(peer, env->GetStaticMethodID(peer, "completeTheLastLate", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(outcomes.empty());
}

struct Client_Without_Java : Java_Client {
    Client_Without_Java() : Java_Client(nullptr) {}
};

TEST_F(Client_Without_Java, StartsAndFailsItsRequests) {
    // Without a machine the set-up logs an error and carries on. The failure reaches the caller
    // later, through the completion of a request.
    EXPECT_THAT(standin::android_log(), testing::Contains("E/JniUtils: Error getting env pointer from VM"));
    get(server.url()).cancel();
    EXPECT_THAT(outcome().error.to_string(), StartsWith("Unknown error: "));
}

} // namespace
} // namespace com::zentravox::native_http
