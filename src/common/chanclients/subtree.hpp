#pragma once

#include <cstddef>
#include <iterator>

#include "common/chanclients/channel.hpp"

namespace com::zentravox {

/// All channels below a container, in display order: `for (Channel& channel : Subtree(container))`.
///
/// A peer chooses the depth of the tree, so the walk follows the channels' own links and needs no stack. The tree
/// must not change shape meanwhile.
class Subtree {
public:
    class Iterator {
    public:
        using value_type = Channel;
        using difference_type = std::ptrdiff_t;

        explicit Iterator(Channel* first) : m_channel(first) {}

        Channel& operator*() const { return *m_channel; }

        /// 1 for a direct subchannel of the container.
        std::size_t depth() const { return m_depth; }

        Iterator& operator++() {
            if (m_channel->hasSubchannels()) {
                m_channel = m_channel->first_subchannel();
                ++m_depth;
                return *this;
            }
            for (; m_depth > 1 && !m_channel->getChannelBelow(); --m_depth) m_channel = m_channel->getParentChannel();
            m_channel = m_channel->getChannelBelow();
            return *this;
        }

        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return m_channel == nullptr; }

    private:
        Channel* m_channel;
        std::size_t m_depth = 1;
    };

    explicit Subtree(const ChannelContainer& container) : m_first(container.first_subchannel()) {}

    Iterator begin() const { return Iterator(m_first); }
    std::default_sentinel_t end() const { return {}; }

private:
    Channel* m_first;
};

} // namespace com::zentravox
