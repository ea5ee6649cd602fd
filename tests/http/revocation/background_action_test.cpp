/*
 * Registers actions with an observer and records the stop and resume calls that reach them. The
 * observer holds its actions weakly, so the shared pointers in the tests decide how long an action
 * stays registered.
 */
#include "http/revocation/background_action.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace com::zentravox3::zv_common {
namespace {

struct Action final : IBackground_Action {
    void stop() override {
        history += "stop ";
        on_stop();
    }
    void resume() override { history += "resume "; }

    std::string history;
    std::function<void()> on_stop = [] {};
};

TEST(BackgroundActions, HearOnlyOfRealChanges) {
    Background_Action_Observer observer;
    const auto action = observer.create_and_register<Action>();
    // Adding the same action again leaves a single registration.
    observer.add_action(action.get(), action);
    EXPECT_EQ(observer.size(), 1U);

    // The observer starts out running, so the first true changes nothing. Of the five calls, the
    // second and the fourth are changes.
    for (const bool running : {true, false, false, true, true}) {
        observer.set_running(running);
        EXPECT_EQ(observer.is_running(), running);
    }
    EXPECT_EQ(action->history, "stop resume ");
}

TEST(BackgroundActions, MayComeAndGoDuringAPass) {
    Background_Action_Observer observer;
    auto leaving = observer.create_and_register<Action>();
    std::shared_ptr<Action> coming;
    const auto action = observer.create_and_register<Action>();
    // Three actions were registered and one of them is released, which leaves two. The newcomer is
    // not stopped by the pass during which it joined.
    action->on_stop = [&] {
        coming = observer.create_and_register<Action>();
        leaving.reset();
    };

    observer.stop_all();
    EXPECT_EQ(observer.size(), 2U);
    EXPECT_EQ(coming->history, "");
}

} // namespace
} // namespace com::zentravox3::zv_common
