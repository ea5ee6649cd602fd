#pragma once

#include "server/virtual_server/commands/command.hpp"

/// One handler for each command, by its name.
namespace com::zentravox::server::handle {

// client_commands.cpp
Command_Handler clientmove, clientmute, clientunmute, clientdisconnect, clientupdate, clientkick, clientgetvariables;
Command_Handler sendtextmessage, setwhisperlist;

// channel_commands.cpp
Command_Handler channelcreate, channeledit, channelmove, channeldelete, channelgetdescription;
Command_Handler channelsubscribe, channelsubscribeall, channelunsubscribe, channelunsubscribeall;

// connection_commands.cpp
Command_Handler setconnectioninfo, getconnectioninfo, connectioninfoautoupdate;
Command_Handler servergetvariables, serverrequestconnectioninfo;
Command_Handler dummy_connectionlost, dummy_sender_report_received;

// file_commands.cpp
Command_Handler ftinitupload, ftinitdownload, ftstop, ftlist;
Command_Handler ftgetfilelist, ftgetfileinfo, ftdeletefile, ftcreatedir, ftrenamefile;

} // namespace com::zentravox::server::handle
