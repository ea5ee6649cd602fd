/*
 * Turns clients and property sets into the plain records that a host callback reads. Each text
 * goes through `keep`, and the records and lists lie in this object's own members, so the pointers
 * it returns must not be used after the object is gone.
 */
#include "server/host/host_records.hpp"

#include <array>
#include <utility>

namespace com::zentravox::server {
namespace {

constexpr std::size_t last_client_property = 21;
constexpr std::size_t last_channel_property = CHANNEL_UNIQUE_IDENTIFIER;

} // namespace

const ServerLibClientInfo* Host_Records::client(const Client& client) {
    return clients(std::array{&client});
}

const ServerLibClientInfo* Host_Records::clients(std::span<const Client* const> clients) {
    // Each call gets a list of its own, and a deque that grows at its end leaves the earlier lists
    // where they are. `data()` is read after the last push, since a push may move the entries.
    auto& list = m_lists.emplace_back();
    for (const Client* client : clients) {
        list.push_back({client->getClientID(), client->getClientChannelID(), keep(client->unique_identifier()),
                        keep(client->nickname())});
    }
    return list.data();
}

ServerLibPropertyChanges* Host_Records::client_changes(const Variables& current, const Variables& proposed) {
    return changes(current, proposed, last_client_property, vf_public);
}

ServerLibPropertyChanges* Host_Records::channel_changes(const Variables& current, const Variables& proposed) {
    return changes(current, proposed, last_channel_property, vf_public | vf_on_request);
}

ServerLibPropertyChanges* Host_Records::changes(const Variables& current, const Variables& proposed, std::size_t last,
                                                int mask) {
    for (std::size_t index = 0; index <= last; ++index) {
        // A property with no flag of the mask is passed over, and its item stays zeroed.
        if (!current.prototype().defaults()[index].has_any(mask)) continue;
        const bool is_set = proposed.isVariableSet(index);
        m_changes.items[index] = {
            .itemIsValid = true,
            .proposedIsSet = is_set,
            .current = keep(current.getVariableAsString(index)),
            .proposed = is_set ? keep(proposed.getVariableAsString(index)) : nullptr,
        };
    }
    return &m_changes;
}

// A short string holds its characters inside the object, so the pointer stays good only because
// the deque does not move its elements as it grows.
const char* Host_Records::keep(std::string text) {
    return m_texts.emplace_back(std::move(text)).c_str();
}

} // namespace com::zentravox::server
