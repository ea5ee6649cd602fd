#include "http/revocation/background_action.hpp"

namespace com::zentravox3::zv_common {

void Background_Action_Observer::add_action(IBackground_Action* action,
                                            const std::weak_ptr<IBackground_Action>& reference) {
    const std::lock_guard lock(m_registry_mutex);
    m_registry.try_emplace(action, reference);
}

void Background_Action_Observer::remove_action(IBackground_Action* action) {
    const std::lock_guard lock(m_registry_mutex);
    m_registry.erase(action);
}

void Background_Action_Observer::set_running(bool running) {
    const std::lock_guard pass(m_action_mutex);
    std::unique_lock lock(m_registry_mutex);
    if (std::exchange(m_running, running) == running) return;
    // From a copy and without the lock, so that an action may add and remove others.
    const auto actions = m_registry;
    lock.unlock();

    for (const auto& [address, reference] : actions) {
        if (const auto action = reference.lock()) running ? action->resume() : action->stop();
    }
}

bool Background_Action_Observer::is_running() const {
    const std::lock_guard lock(m_registry_mutex);
    return m_running;
}

std::size_t Background_Action_Observer::size() const {
    const std::lock_guard lock(m_registry_mutex);
    return m_registry.size();
}

} // namespace com::zentravox3::zv_common
