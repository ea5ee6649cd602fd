// The tree's life, and the queries about its channels.

#include "common/chanclients/chan_clients.hpp"

#include "common/commands/parameter_strings.hpp"
#include "log/log.hpp"
#include "strings/number.hpp"

namespace com::zentravox {
namespace {

// Every mirror refers to this one object. `constinit` makes it ready before any dynamic
// initialization, so even a global mirror can use it.
constinit Tree_Observer no_observer;

} // namespace

ChanClients::ChanClients(std::uint64_t serverID, const Clock& clock)
    : ChanClients(serverID, Options{}, no_observer, clock) {}

// The null parent marks the tree as the top level.
ChanClients::ChanClients(std::uint64_t serverID, const Options& options, Tree_Observer& observer, const Clock& clock)
    : ChannelContainer(nullptr),
      m_ServerID(serverID),
      m_options(options),
      m_logger{"ChanClients", options.log_id},
      m_observer(observer),
      m_clock(clock),
      m_timeout_watch(clock, observer),
      m_clients(clock) {}

ChanClients::~ChanClients() {
    // Clients go while the channels still exist, and then channels go in the order of the list.
    // Left to itself, the map would destroy them in no particular order.
    m_clients.clear();
    std::vector<ChannelID> children_first;
    getRecursiveDeleteList(children_first);
    for (const auto id : children_first) m_ChannelList.erase(id);
}

Channel* ChanClients::getChannel(ChannelID id) const {
    const auto entry = m_ChannelList.find(id);
    return entry != m_ChannelList.end() ? entry->second.get() : nullptr;
}

// The map is keyed by ID alone, so this walks the channels until one matches, and its cost grows
// with their number.
Channel* ChanClients::getChannel(std::string_view unique_identifier) const {
    std::string buffer;
    for (const auto& [id, channel] : m_ChannelList) {
        if (channel->getVariableAsStringRef(CHANNEL_UNIQUE_IDENTIFIER, buffer) == unique_identifier)
            return channel.get();
    }
    return nullptr;
}

ChannelContainer* ChanClients::getChannelContainer(ChannelID id, Error& error) {
    ChannelContainer* container = this;
    // An unknown ID replaces the tree with null, which the next line turns into the error.
    if (id != 0) container = getChannel(id);
    error = container ? Error::ok : Error::invalid_channel_id;
    return container;
}

ChannelID ChanClients::getChannelIDFromPath(std::string path) const {
    // The slash decides alone: "/abc" is not tried as a name but becomes 0, as does the number of
    // a channel that does not exist. A single "/" is too short and goes on to the names.
    if (path.size() > 1 && path.starts_with('/')) {
        const auto id = strings::Number::parse<ChannelID>(std::string_view(path).substr(1)).value_or(0);
        return getChannel(id) ? id : 0;
    }
    // For "a/b" this looks for "a" at the top level, and the loop then looks for "b" inside it.
    // The loop relies on `getPathElement` shortening `path`, which is why the function works on a
    // copy. A name that is missing at any level gives 0 and ends the search, so a partial match is
    // not returned.
    ChannelID id = existsSubchannelName(ParameterStrings::getPathElement(path));
    while (id != 0 && !path.empty()) id = getChannel(id)->existsSubchannelName(ParameterStrings::getPathElement(path));
    return id;
}

void ChanClients::getUnsortedChannelList(std::vector<ChannelID>& list) const {
    // Counts what the list already holds, since the IDs are appended.
    list.reserve(list.size() + m_ChannelList.size());
    for (const auto& [id, channel] : m_ChannelList) list.push_back(id);
}

std::vector<Channel*> ChanClients::getUnsortedChannelPtrList() const {
    std::vector<Channel*> channels;
    channels.reserve(m_ChannelList.size());
    for (const auto& [id, channel] : m_ChannelList) channels.push_back(channel.get());
    return channels;
}

void ChanClients::getChannelPathList(ChannelID id, std::vector<ChannelID>& list) const {
    // Only logged: the path is then appended to what is there. An unknown channel adds nothing.
    if (!list.empty()) m_logger.critical("getChannelPathList() got a list that is not empty");
    const Channel* channel = getChannel(id);
    if (!channel) m_logger.error("getChannelPathList() channel does not exist");
    for (; channel; channel = channel->getParentChannel()) list.push_back(channel->getChannelID());
}

std::string ChanClients::getChannelString(ChannelID id, std::uint64_t now) const {
    const Channel* channel = getChannel(id);
    if (!channel) {
        m_logger.error("getChannelString() invalid ID");
        return {};
    }
    auto text = channel->getChannelString();
    // With `now` at 0 the channel is not asked at all. For 90 seconds the text ends in " es=90".
    if (int seconds = 0; now != 0 && channel->getEmptySinceParam(now, seconds))
        text += " es=" + std::to_string(seconds);
    return text;
}

std::string ChanClients::getChannelClientsString(ChannelID id) const {
    if (const Channel* channel = getChannel(id)) return channel->getChannelClientsString();
    m_logger.error("getChannelClientsString() invalid ID");
    return {};
}

std::string ChanClients::getVisualRepresentationOfTree() const {
    constexpr std::size_t indent = 2;
    std::string drawing = "ChanClients\n";
    // Each channel draws its own subtree, so only the top level is walked here.
    for (const auto& [id, channel] : subchannels()) drawing += channel->getVisualRepresentationOfTree(indent);
    return drawing;
}

} // namespace com::zentravox
