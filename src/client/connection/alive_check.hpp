#pragma once

#include <future>
#include <memory>
#include <utility>

namespace com::zentravox::client {

/// Lets other threads use an object that they do not own, for as long as it lives.
///
/// Unlike shared ownership it never leaves the destruction to one of them: the owner waits for them instead.
class Internal_Alive_Check {
public:
    Internal_Alive_Check() {
        std::promise<void> released;
        m_released = released.get_future();
        m_life = {nullptr, [released = std::move(released)](void*) mutable { released.set_value(); }};
        m_watch = m_life;
    }

    /// A reference that can be locked until `end`. Whoever locks it must let go soon.
    template <class Object>
    std::weak_ptr<Object> add(Object& object) const {
        return std::shared_ptr<Object>(m_watch.lock(), &object);
    }

    /// Returns when no reference is locked, nor can be.
    void end() {
        m_life.reset();
        m_released.wait();
    }

private:
    std::future<void> m_released;
    std::shared_ptr<void> m_life;
    std::weak_ptr<void> m_watch;
};

} // namespace com::zentravox::client
