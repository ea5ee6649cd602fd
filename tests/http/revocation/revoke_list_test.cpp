/*
 * Drives a Revoke_List with a source whose fetches end when the test says so and a clock that it
 * moves by hand. A finished fetch replaces the keys or leaves them, reports success and the count
 * of failures, and plans the next one. The tests follow that cycle through waiting, stopping and
 * finalizing, and through export and import of the cache.
 */
#include "http/revocation/revoke_list.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <utility>

#include "http/revocation/list_service.hpp"
#include "http/revocation/messages/revoke_cache.pb.h"
#include "http/revocation/unix_time.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox3::zv_common {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::seconds;
using testing::ElementsAre;
using testing::Pair;

constexpr seconds period = 1h;
constexpr seconds longest = days(30);

/// A fetch stays in flight until the test ends it.
struct Manual_Source final : IGet_Revocation_List {
    void get_list(Callback callback, seconds default_max_age) override {
        in_flight = std::move(callback);
        default_age = default_max_age;
    }
    void cancel_current_request() override {
        // Cancelling ends the fetch through its callback, as a failure, and does nothing if none
        // is in flight.
        if (in_flight) fail();
    }

    void succeed(Key_Set keys, seconds max_age) {
        // The callback is taken out of in_flight before it is called. If it starts another fetch
        // at once, the new callback is therefore not wiped out afterwards.
        std::exchange(in_flight, nullptr)(std::make_shared<Key_Set>(std::move(keys)), max_age);
    }
    void fail() { std::exchange(in_flight, nullptr)(nullptr, default_age); }

    Callback in_flight;
    seconds default_age{};
};

class RevokeList : public testing::Test {
protected:
    /// Lets the planned time come, and the timer fire.
    void await_next_fetch() {
        // The wait under way was measured before the clock moved, so the list is stopped first and
        // works out the remaining time anew on resuming. That time is then zero, and run returns
        // once the timer has fired. The restart is needed because an earlier run may have stopped
        // the context.
        list.stop();
        clock.advance(list.get_time_to_next_download());
        list.resume();
        io.restart();
        io.run();
    }

    // Holds one entry of the right length and one of 31 bytes, which an import is expected to
    // drop.
    Revoke_List::Cached_Data cache(seconds downloaded_ago, seconds planned_in) const {
        Revoke_List::Cached_Data data;
        data.add_cache_entry(entry_of('a'));
        data.add_cache_entry(entry_of('b', 31));
        data.set_last_download_success((unix_now(clock) - downloaded_ago).count());
        data.set_expiration_timestamp((unix_now(clock) + planned_in).count());
        return data;
    }

    zentravox::test::Manual_Clock clock;
    boost::asio::io_context io;
    std::vector<std::pair<bool, unsigned>> results;
    // The list owns the source, and this pointer is kept to control it. It must be declared before
    // the list, whose initializer reads it.
    Manual_Source* const source = new Manual_Source;
    Revoke_List list{io,
                     std::unique_ptr<Manual_Source>(source),
                     [this](bool success, unsigned failures) { results.emplace_back(success, failures); },
                     period,
                     longest,
                     clock};
};

TEST_F(RevokeList, AnswersFromTheLastListThatCame) {
    EXPECT_FALSE(list.is_revoked(key_of('b')));
    list.check_cache_and_start_action();
    source->succeed({key_of('b'), key_of('c')}, period);
    const std::vector keys{key_of('a'), key_of('c'), key_of('b')};
    // The result points into the vector that was passed in and follows its order, so 'c' comes
    // before 'b'.
    EXPECT_THAT(list.any_revoked(keys), ElementsAre(&keys[1], &keys[2]));

    for (int i = 0; i < 2; ++i) {
        await_next_fetch();
        source->fail();
        EXPECT_TRUE(list.is_revoked(key_of('b')));
    }
    await_next_fetch();
    source->succeed({key_of('a')}, period);
    EXPECT_THAT(list.any_revoked(keys), ElementsAre(&keys[0]));
    // The number counts failures in a row: it rises to 2 and falls back to 0 with the next
    // success. Until then the old keys stay in force.
    EXPECT_THAT(results, ElementsAre(Pair(true, 0), Pair(false, 1), Pair(false, 2), Pair(true, 0)));
}

TEST_F(RevokeList, WaitsForTheMaxAgeButNoLongerThanItsLimit) {
    // A max-age of 0 is taken as it is, while anything above 30 days is cut to 30 days.
    for (const auto& [max_age, wait] :
         {std::pair(600s, 600s), {0s, 0s}, {longest + 1s, longest}, {seconds::max(), longest}}) {
        await_next_fetch();
        source->succeed({}, max_age);
        EXPECT_EQ(list.get_time_to_next_download(), wait);
    }
    await_next_fetch();
    source->fail();
    EXPECT_EQ(list.get_time_to_next_download(), period);
}

TEST_F(RevokeList, IsOutOfDateAfter31DaysWithoutADownload) {
    EXPECT_TRUE(list.is_out_of_date());
    list.check_cache_and_start_action();
    source->succeed({}, period);
    EXPECT_EQ(list.get_last_download_success(), clock.now());
    clock.advance(days(31));
    // Exactly 31 days is still in date, and one more second is not. A list that has had no
    // download at all counts as out of date from the start.
    EXPECT_FALSE(list.is_out_of_date());
    clock.advance(1s);
    EXPECT_TRUE(list.is_out_of_date());
}

TEST_F(RevokeList, StoppingFailsTheFetchInFlight) {
    list.check_cache_and_start_action();
    list.stop();
    EXPECT_THAT(results, ElementsAre(Pair(false, 1)));
    // The cancelled fetch counts as an ordinary failure, so the next one is planned a full period
    // ahead.
    EXPECT_EQ(list.get_time_to_next_download(), period);
}

TEST_F(RevokeList, NothingRestartsItOnceFinalized) {
    list.check_cache_and_start_action();
    list.finalize();
    EXPECT_THAT(results, ElementsAre(Pair(false, 1)));

    // Each of these three calls could otherwise start a fetch or a wait.
    list.check_cache_and_start_action();
    list.import_revoke_list_cache(cache(1s, period));
    list.resume();
    io.poll();
    // After poll the context is stopped just when it has no work left, so a pending timer would
    // show here.
    EXPECT_TRUE(io.stopped()) << "a wait is pending";
    EXPECT_FALSE(source->in_flight);
}

TEST_F(RevokeList, ExportsWhatItImportedEvenFromBeforeTheMachineStarted) {
    // The download lies 400 days back but the next is due in 600s. The plan decides, so the list
    // is out of date and still does not fetch.
    const auto stored = cache(days(400), 600s);
    list.import_revoke_list_cache(stored);
    list.check_cache_and_start_action();
    EXPECT_FALSE(source->in_flight);
    EXPECT_TRUE(list.is_out_of_date());

    // Time passes between import and export to show that the stored Unix times come back unchanged
    // and are not shifted by the 100 seconds.
    clock.advance(100s);
    const auto exported = list.export_revoke_list_cache();
    EXPECT_THAT(exported.cache_entry(), ElementsAre(entry_of('a')));
    EXPECT_EQ(exported.last_download_success(), stored.last_download_success());
    EXPECT_EQ(exported.expiration_timestamp(), stored.expiration_timestamp());
}

TEST_F(RevokeList, DoesNotBelieveAnImpossiblePlan) {
    // A plan may lie up to one second beyond the longest wait of 30 days. One that is past, or two
    // seconds beyond, is replaced by a wait of 1s.
    for (const auto& [planned, wait] : {std::pair(-5s, 1s), {longest + 1s, longest + 1s}, {longest + 2s, 1s}}) {
        list.import_revoke_list_cache(cache(1s, planned));
        EXPECT_EQ(list.get_time_to_next_download(), wait);
    }
    auto absurd = cache(0s, 0s);
    absurd.set_last_download_success(UINT64_MAX);
    absurd.set_expiration_timestamp(UINT64_MAX);
    list.import_revoke_list_cache(absurd);
    EXPECT_EQ(list.get_time_to_next_download(), 1s);
    // The largest value must not wrap round into the past when it is converted.
    EXPECT_GT(list.get_last_download_success(), clock.now());
}

TEST_F(RevokeList, IgnoresACacheThatNeverSawADownload) {
    auto never = cache(0s, period);
    // Without the time of a download the whole cache is ignored, including its valid entry for
    // 'a', and there is nothing to export.
    never.clear_last_download_success();
    list.import_revoke_list_cache(never);
    EXPECT_FALSE(list.is_revoked(key_of('a')));
    EXPECT_EQ(list.export_serialized_revoke_cache(), "");
}

} // namespace
} // namespace com::zentravox3::zv_common
