#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace com::zentravox3::zv_common {

/// Periodic network work that rests while the host application is in the background.
class IBackground_Action {
public:
    virtual ~IBackground_Action() = default;

    /// Neither may switch the observer that calls it.
    virtual void stop() = 0;
    virtual void resume() = 0;
};

/// Stops and resumes all background actions together. It must outlive those that it creates.
class Background_Action_Observer {
public:
    /// An action that is added while the observer is stopped runs until the next stop.
    void add_action(IBackground_Action* action, const std::weak_ptr<IBackground_Action>& reference);
    void remove_action(IBackground_Action* action);

    /// Makes an action that stays registered for as long as it lives.
    template <class Action, class... Arguments>
    std::shared_ptr<Action> create_and_register(Arguments&&... arguments) {
        std::shared_ptr<Action> action(new Action(std::forward<Arguments>(arguments)...), [this](Action* ended) {
            remove_action(ended);
            delete ended;
        });
        add_action(action.get(), action);
        return action;
    }

    /// Tells the actions only of a real change.
    void set_running(bool running);
    void stop_all() { set_running(false); }
    void resume_all() { set_running(true); }

    bool is_running() const;
    std::size_t size() const;

private:
    std::mutex m_action_mutex; ///< Keeps whole passes apart; taken first.

    mutable std::mutex m_registry_mutex;
    bool m_running = true;
    std::unordered_map<IBackground_Action*, std::weak_ptr<IBackground_Action>> m_registry;
};

} // namespace com::zentravox3::zv_common
