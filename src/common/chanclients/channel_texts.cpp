// A channel as text: for peers, as a path, and as a drawing.

#include <vector>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/commands/parameter_builder.hpp"
#include "common/commands/parameter_strings.hpp"

namespace com::zentravox {
namespace {

constexpr std::size_t indent_step = 2;

// With indent 2, label [5] and name Lobby the line is two spaces, then [5], "Lobby" and a line
// break.
std::string drawing_line(std::size_t indent, const std::string& label, const std::string& name) {
    return std::string(indent, ' ') + label + ", \"" + name + "\"\n";
}

} // namespace

// The result is stored, not computed on demand, so it must be built again after the ID, the parent
// or a public property changes.
void Channel::setChannelString() {
    ParameterBuilder builder;
    builder.setIdentAsUInt64("cid", m_ChannelID);
    builder.setIdentAsUInt64("cpid", getChannelParentID());
    builder.insertPlainString(buildString(vf_public, false));
    m_ChannelString = builder.getResult();
}

std::string Channel::getChannelClientsString() const {
    ParameterBuilder builder;
    for (const auto& [id, client] : m_ChannelClientList) {
        // Takes the string each client has stored, so a client changed without
        // setChannelGetClientString is announced with its old values.
        builder.insertPlainString(client->getChannelClientString());
        builder.nextParameterSet();
    }
    return builder.getResult();
}

// Holds the ancestors only, not the channel itself: a channel below B, which is below A, gives
// A/B/, and a top-level channel gives an empty path.
std::string Channel::getChannelPath() const {
    std::vector<const Channel*> ancestors;
    for (auto* ancestor = getParentChannel(); ancestor; ancestor = ancestor->getParentChannel())
        ancestors.push_back(ancestor);
    std::string path;
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        // Each name is escaped by itself and the slash added afterwards, so the escaping never
        // touches the separator.
        path += ParameterStrings::escapeString((*ancestor)->name()) + '/';
    }
    return path;
}

// Walks the tree with its own stack of steps instead of recursion, so deep nesting does not use up
// the call stack.
std::string Channel::getVisualRepresentationOfTree(std::size_t indent) const {
    struct Step {
        enum { draw_channel, draw_clients } action;
        const Channel* channel;
        std::size_t indent;
    };
    std::string drawing;
    std::vector<Step> pending{{Step::draw_channel, this, indent}};
    while (!pending.empty()) {
        // These are copies, because pop_back destroys the element they come from.
        const auto [action, channel, margin] = pending.back();
        pending.pop_back();
        if (action == Step::draw_clients) {
            for (const auto& [id, client] : channel->clients()) {
                drawing += drawing_line(margin, '(' + std::to_string(id) + ')', client->nickname());
            }
            continue;
        }
        drawing += drawing_line(margin, '[' + std::to_string(channel->m_ChannelID) + ']', channel->name());
        // The last step pushed is drawn first, so the clients go in before the subchannels and
        // these in reverse. Channel 1 with subchannels 2 and 3 and client 7 is drawn as [1], [2]
        // with all below it, [3] with all below it, then (7).
        pending.push_back({Step::draw_clients, channel, margin + indent_step});
        for (auto child = channel->subchannels().rbegin(); child != channel->subchannels().rend(); ++child) {
            pending.push_back({Step::draw_channel, child->second, margin + indent_step});
        }
    }
    return drawing;
}

} // namespace com::zentravox
