#pragma once

#include "base/clock.hpp"
#include "common/chanclients/channel.hpp"
#include "common/chanclients/tree_observer.hpp"

namespace com::zentravox {

/// Starts a channel's delete timer when its subtree becomes empty, and cancels it when a client comes in.
class Timeout_Watch {
public:
    Timeout_Watch(const Clock& clock, Tree_Observer& observer) : m_clock(clock), m_observer(observer) {}

    /// If the subtree is empty: watches the channel, with `self` restarts its timer, and with `ancestors` does both
    /// for every ancestor that is empty too.
    void add(Channel& channel, bool self, bool ancestors);

    /// Stops watching the channel, with `self` cancels its timer, and with `ancestors` does both up to the top level.
    void remove(Channel& channel, bool self, bool ancestors);

private:
    void watch(Channel& channel);

    const Clock& m_clock;
    Tree_Observer& m_observer;
};

} // namespace com::zentravox
