#include "common/chanclients/timeout_watch.hpp"

#include "common/time/custom_timing.hpp"

namespace com::zentravox {

void Timeout_Watch::add(Channel& channel, bool self, bool ancestors) {
    if (!channel.noClientsInTree()) return;
    const auto now = steady_milliseconds(m_clock);
    if (self) channel.startDeleteTimeout(now);
    watch(channel);
    if (!ancestors) return;

    for (Channel* child = &channel; Channel* parent = child->getParentChannel(); child = parent) {
        if (!parent->noClientsInTree(child)) break;
        parent->startDeleteTimeout(now);
        watch(*parent);
    }
}

void Timeout_Watch::remove(Channel& channel, bool self, bool ancestors) {
    m_observer.on_channel_cannot_expire(channel);
    if (self) channel.cancelDeleteTimeout();
    if (!ancestors) return;

    for (auto* ancestor = channel.getParentChannel(); ancestor; ancestor = ancestor->getParentChannel()) {
        m_observer.on_channel_cannot_expire(*ancestor);
        ancestor->cancelDeleteTimeout();
    }
}

void Timeout_Watch::watch(Channel& channel) {
    if (channel.needsDeleteTimeout()) m_observer.on_channel_may_expire(channel);
}

} // namespace com::zentravox
