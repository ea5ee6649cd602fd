#include "server/webrtc/json/mapping_tables.hpp"

#include "common/properties/property_tables.hpp"

namespace com::zentravox::server::webrtc {
namespace {

using enum Property_Kind;

constexpr Rename event_types[]{
    {"initserver", "initServer"},
    {"channellist", "channelList"},
    {"channellistfinished", "channelListFinished"},
    {"error", "error"},
    {"setwhisperlist", "setWhisperList"},
    {"notifyclientmoved", "clientMoved"},
    {"notifycliententerview", "clientMoved"},
    {"notifyclientleftview", "clientMoved"},
    {"notifyclientupdated", "clientPropertiesUpdated"},
    {"notifyclientids", "clientIds"},
    {"notifyserveredited", "serverEdited"},
    {"notifyserverupdated", "serverUpdated"},
    {"notifychannelcreated", "channelCreated"},
    {"notifychanneledited", "channelEdited"},
    {"notifychanneldeleted", "channelDeleted"},
    {"notifychannelmoved", "channelMoved"},
    {"notifytextmessage", "textMessage"},
    {"notifyconnectioninfo", "connectionInfo"},
    {"notifyconnectioninforequest", "connectionInfoRequest"},
    {"notifyclientpoke", "clientPoke"},
    {"notifychanneldescriptionchanged", "channelDescriptionChanged"},
    {"notifychannelpasswordchanged", "channelPasswordChanged"},
    {"notifychannelsubscribed", "channelSubscribed"},
    {"notifychannelunsubscribed", "channelUnsubscribed"},
    {"notifyserverconnectioninfo", "serverConnectionInfo"},
    {"notifymutedclientdisconnected", "mutedClientDisconnected"},
    {"notifystartupload", "startFileUpload"},
    {"notifystartdownload", "startFileDownload"},
    {"notifystatusfiletransfer", "statusFileTransfer"},
    {"notifyfilelist", "fileList"},
    {"notifyfilelistfinished", "fileListFinished"},
    {"notifyfileinfo", "fileInfo"},
};

constexpr std::string_view move_parameters[]{"cfid", "ctid", "reasonid", "invokerid", "invokername", "invokeruid"};
constexpr std::string_view invoker_parameters[]{"invokerid", "invokername", "invokeruid"};
constexpr std::string_view identity_parameters[]{"cluid"};
constexpr std::string_view whisper_list_parameters[]{"cidc", "clidc"};

constexpr List_Parameters list_parameters[]{
    {"notifycliententerview", move_parameters, "clients"},
    {"notifyclientmoved", move_parameters, "clients"},
    {"notifyclientleftview", move_parameters, "clients"},
    {"channellist", {}, "channelProperties"},
    {"notifyclientids", identity_parameters, "clientIds"},
    {"setwhisperlist", whisper_list_parameters, ""},
    {"notifychanneldeleted", invoker_parameters, "channels"},
    {"notifychannelsubscribed", {}, "channels"},
    {"notifychannelunsubscribed", {}, "channels"},
};

constexpr Parameter_Rename parameter_renames[]{
    {"reasonid", "reasonId", vt_int},
    {"reasonmsg", "reasonMsg", vt_string},
    {"clid", "clientId", vt_uint},
    {"cluid", "clientUniqueId", vt_string},
    {"sgid", "serverGroupId", vt_uint64},
    {"cid", "channelId", vt_uint64},
    {"cgid", "channelGroupId", vt_uint64},
    {"cgi", "channelGroupInheritedChannelId", vt_uint64},
    {"cfid", "oldChannelId", vt_uint64},
    {"ctid", "newChannelId", vt_uint64},
    {"cpid", "parentId", vt_uint64},
    {"invokerid", "invokerId", vt_uint},
    {"invokername", "invokerName", vt_string},
    {"invokeruid", "invokerUid", vt_string},
    {"iconid", "iconId", vt_int},
    {"n_member_addp", "neededMemberAddPower", vt_int},
    {"n_member_removep", "neededMemberRemovePower", vt_int},
    {"n_modifyp", "neededModifyPower", vt_int},
    {"namemode", "nameMode", vt_int},
    {"sortid", "sortId", vt_int},
    {"savedb", "saveDb", vt_bool},
};

constexpr std::size_t client_secrets[]{CLIENT_KEY_OFFSET, CLIENT_SECURITY_HASH};

constexpr std::size_t client_booleans[]{
    CLIENT_INPUT_MUTED,  CLIENT_INPUT_DEACTIVATED,   CLIENT_INPUT_HARDWARE,  CLIENT_IS_CHANNEL_COMMANDER,
    CLIENT_IS_MUTED,     CLIENT_IS_PRIORITY_SPEAKER, CLIENT_IS_RECORDING,    CLIENT_IS_TALKER,
    CLIENT_FLAG_TALKING, CLIENT_OUTPUT_MUTED,        CLIENT_OUTPUT_HARDWARE, CLIENT_OUTPUTONLY_MUTED,
    CLIENT_AWAY,
};

constexpr std::size_t server_booleans[]{
    VIRTUALSERVER_LOG_CHANNEL,     VIRTUALSERVER_LOG_CLIENT,      VIRTUALSERVER_LOG_FILETRANSFER,
    VIRTUALSERVER_LOG_PERMISSIONS, VIRTUALSERVER_LOG_QUERY,       VIRTUALSERVER_LOG_SERVER,
    VIRTUALSERVER_FLAG_PASSWORD,   VIRTUALSERVER_WEBLIST_ENABLED, VIRTUALSERVER_ASK_FOR_PRIVILEGEKEY,
};

constexpr Property_Kind_Row property_kinds[]{
    {"client", client, registeredClientVariables, client_secrets, client_booleans},
    {"channel", channel, registeredChannelVariables, {}, {}},
    {"virtualserver", virtual_server, registeredVirtualServerVariables, {}, server_booleans},
};

constexpr Name_Override name_overrides[]{
    {client, CLIENT_LASTCONNECTED, "lastConnected"},
    {client, CLIENT_TOTALCONNECTIONS, "totalConnections"},
    {client, CLIENT_SERVERGROUPS, "serverGroups"},
    {client, CLIENT_NEEDED_SERVERQUERY_VIEW_POWER, "neededServerQueryViewPower"},
    {client, CLIENT_OUTPUTONLY_MUTED, "outputOnlyMuted"},
    {virtual_server, VIRTUALSERVER_WELCOMEMESSAGE, "welcomeMessage"},
    {virtual_server, VIRTUALSERVER_MAXCLIENTS, "maxClients"},
    {virtual_server, VIRTUALSERVER_CLIENTSONLINE, "clientsOnline"},
    {virtual_server, VIRTUALSERVER_CHANNELSONLINE, "channelsOnline"},
    {virtual_server, VIRTUALSERVER_HOSTMESSAGE, "hostMessage"},
    {virtual_server, VIRTUALSERVER_HOSTMESSAGE_MODE, "hostMessageMode"},
    {virtual_server, VIRTUALSERVER_HOSTBANNER_URL, "hostBannerUrl"},
    {virtual_server, VIRTUALSERVER_HOSTBANNER_GFX_URL, "hostBannerGfxUrl"},
    {virtual_server, VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL, "hostBannerGfxInterval"},
    {virtual_server, VIRTUALSERVER_HOSTBANNER_MODE, "hostBannerMode"},
    {virtual_server, VIRTUALSERVER_HOSTBUTTON_TOOLTIP, "hostButtonTooltip"},
    {virtual_server, VIRTUALSERVER_HOSTBUTTON_URL, "hostButtonUrl"},
    {virtual_server, VIRTUALSERVER_HOSTBUTTON_GFX_URL, "hostButtonGfxUrl"},
    {virtual_server, VIRTUALSERVER_QUERYCLIENTSONLINE, "queryClientsOnline"},
    {virtual_server, VIRTUALSERVER_WEBLIST_ENABLED, "webListEnabled"},
    {virtual_server, VIRTUALSERVER_ANTIFLOOD_POINTS_TICK_REDUCE, "antiFloodPointsTickReduce"},
    {virtual_server, VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_COMMAND_BLOCK, "antiFloodPointsNeededCommandBlock"},
    {virtual_server, VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_IP_BLOCK, "antiFloodPointsNeededIpBlock"},
    {virtual_server, VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_PLUGIN_BLOCK, "antiFloodPointsNeededPluginBlock"},
    {virtual_server, VIRTUALSERVER_ASK_FOR_PRIVILEGEKEY, "askForPrivilegeKey"},
    {virtual_server, VIRTUALSERVER_TOTAL_PACKETLOSS_KEEPALIVE, "totalPacketLossKeepAlive"},
    {virtual_server, VIRTUALSERVER_TOTAL_PACKETLOSS_CONTROL, "totalPacketLossControl"},
    {virtual_server, VIRTUALSERVER_TOTAL_PACKETLOSS_SPEECH, "totalPacketLossSpeech"},
    {virtual_server, VIRTUALSERVER_TOTAL_PACKETLOSS_TOTAL, "totalPacketLossTotal"},
};

} // namespace

constexpr std::span<const Rename> event_type_table = event_types;
constexpr std::span<const List_Parameters> list_parameter_table = list_parameters;
constexpr std::span<const Parameter_Rename> parameter_rename_table = parameter_renames;
constexpr std::span<const Property_Kind_Row> property_kind_table = property_kinds;
constexpr std::span<const Name_Override> property_name_overrides = name_overrides;

} // namespace com::zentravox::server::webrtc
