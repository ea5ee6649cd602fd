/*
 * Declares the functions that build a client's file requests, each create function returning a
 * command that has yet to be sent. Most take all their values at once; the requests for file info
 * and deletion are started first and then filled by their append functions, file by file or from
 * arrays.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/commands/parameter_builder.hpp"

// The requests about files that a client sends; `ftstop` is in stop_info.hpp. Passwords are written as they are given.

namespace com::zentravox::clientlib {

// Overwrite and resume are both written as given; a caller that wants them to exclude each other
// must see to that itself.
ParameterBuilder create_servermessage_ftinitupload(std::uint16_t client_transfer_id, StringRef name, std::uint64_t size,
                                                   std::uint64_t channel_id, StringRef password, bool overwrite,
                                                   bool resume, std::uint64_t protocol);
ParameterBuilder create_servermessage_ftinitdownload(std::uint16_t client_transfer_id, StringRef name,
                                                     std::uint64_t channel_id, StringRef password,
                                                     std::uint64_t seek_position, std::uint64_t protocol);

// The return code is the only optional value, and is left out of the command by default.
ParameterBuilder create_servermessage_ftgetfilelist(std::uint64_t channel_id, StringRef password, StringRef path,
                                                    const std::optional<std::string>& return_code = {});

// Starts with no file at all, so at least one append call must follow before the command asks
// about anything.
ParameterBuilder create_servermessage_ftgetfileinfo();
void append_servermessage_ftgetfileinfo(ParameterBuilder& command, std::uint64_t channel_id, StringRef password,
                                        StringRef name);
void append_array_servermessage_ftgetfileinfo(ParameterBuilder& command, int count, const std::uint64_t* channel_ids,
                                              const char* const* passwords, const char* const* names);

// Fixes the channel and password for the whole command; the append functions below add only names.
ParameterBuilder create_servermessage_ftdeletefile(std::uint64_t channel_id, StringRef password);
void append_servermessage_ftdeletefile(ParameterBuilder& command, StringRef name);
void append_array_servermessage_ftdeletefile(ParameterBuilder& command, int count, const char* const* names);

ParameterBuilder create_servermessage_ftcreatedir(std::uint64_t channel_id, StringRef password, StringRef folder);
// An absent target channel or password is omitted, not sent as zero or as empty text.
ParameterBuilder create_servermessage_ftrenamefile(std::uint64_t channel_id, StringRef password,
                                                   std::optional<std::uint64_t> target_channel_id,
                                                   const std::optional<std::string>& target_password,
                                                   StringRef old_name, StringRef new_name);
ParameterBuilder create_servermessage_ftlist();

} // namespace com::zentravox::clientlib
