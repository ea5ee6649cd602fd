/*
 * Hands out a fixed number of places and, once they are taken, decides who yields to whom. Each
 * entry points at the counters of its three networks, so counters and entry must change together
 * under the mutex: take raises them, and remove lowers them. Being crowded out and give_back both
 * end in remove.
 */
#include "server/webrtc/session/lingering_places.hpp"

#include <utility>

#include "common/net/address_key.hpp"

namespace com::zentravox::server::webrtc {

Lingering_Places::Taken Lingering_Places::take(const ZV_Endpoint_Both& peer, std::weak_ptr<Session> session) {
    std::array<std::string, widths> keys = address_networks(peer);
    Taken taken;
    const std::lock_guard lock(m_mutex);
    if (m_lingerers.size() == m_capacity) {
        std::array<Network*, widths> networks{};
        std::array<std::size_t, widths> held{};
        for (std::size_t width = 0; width < widths; ++width) {
            const auto found = m_networks[width].find(keys[width]);
            // A network without a place keeps null and zero: null equals no lingerer's pointer,
            // and any lingerer's count is above zero.
            if (found == m_networks[width].end()) continue;
            networks[width] = &*found;
            held[width] = found->second;
        }
        const auto chosen = crowd_out(networks, held);
        if (chosen == m_lingerers.end()) return taken;
        // Read before remove destroys the entry. It is null if that session is already gone, but
        // the place is reused all the same.
        taken.crowded_out = chosen->second.session.lock();
        remove(chosen);
    }
    taken.ticket = ++m_last_ticket;
    Lingerer& lingerer = m_lingerers.emplace(taken.ticket, Lingerer{.session = std::move(session)}).first->second;
    for (std::size_t width = 0; width < widths; ++width) {
        // Looked up afresh, since remove may have erased a wider network that both share. An
        // unordered_map keeps its elements in place when it rehashes, so the pointer stays good.
        Network& network = *m_networks[width].try_emplace(std::move(keys[width]), 0).first;
        ++network.second;
        lingerer.networks[width] = &network;
    }
    return taken;
}

void Lingering_Places::give_back(std::uint64_t ticket) {
    const std::lock_guard lock(m_mutex);
    if (const auto lingerer = m_lingerers.find(ticket); lingerer != m_lingerers.end()) remove(lingerer);
}

std::size_t Lingering_Places::size() const {
    const std::lock_guard lock(m_mutex);
    return m_lingerers.size();
}

Lingering_Places::Lingerers::iterator Lingering_Places::crowd_out(const std::array<Network*, widths>& networks,
                                                                  const std::array<std::size_t, widths>& held) {
    // A scan of all places, the oldest first: the first that may give way in the widest network is the one, and
    // otherwise the first in the widest network below it where any may. A session's networks differ from the
    // newcomer's first at the width where they contend.
    auto chosen = m_lingerers.end();
    std::size_t chosen_width = widths;
    for (auto lingerer = m_lingerers.begin(); lingerer != m_lingerers.end(); ++lingerer) {
        std::size_t width = 0;
        while (width < chosen_width && lingerer->second.networks[width] == networks[width]) ++width;
        // Strictly more: with three places held by A and one by B, a newcomer from B takes one of
        // A's; at two each, the next from B gets none.
        if (width >= chosen_width || lingerer->second.networks[width]->second <= held[width]) continue;
        chosen = lingerer;
        chosen_width = width;
        if (width == 0) break;
    }
    return chosen;
}

void Lingering_Places::remove(Lingerers::iterator lingerer) {
    for (std::size_t width = 0; width < widths; ++width) {
        Network* const network = lingerer->second.networks[width];
        if (--network->second == 0) m_networks[width].erase(m_networks[width].find(network->first));
    }
    m_lingerers.erase(lingerer);
}

} // namespace com::zentravox::server::webrtc
