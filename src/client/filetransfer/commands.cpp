/*
 * Builds the commands with which a client asks the server about files, as ParameterBuilder objects
 * that the caller sends. The single requests are complete when returned. The requests for file
 * info and deletion are made in steps: a create function starts the command, and the append
 * functions add one parameter set per file to it. Values are passed to the builder as given, with
 * no checks here.
 */
#include "client/filetransfer/commands.hpp"

namespace com::zentravox::clientlib {

ParameterBuilder create_servermessage_ftinitupload(std::uint16_t client_transfer_id, StringRef name, std::uint64_t size,
                                                   std::uint64_t channel_id, StringRef password, bool overwrite,
                                                   bool resume, std::uint64_t protocol) {
    ParameterBuilder command("ftinitupload");
    // The client's own transfer ID goes along as clientftfid, beside the ID that a server gives a
    // transfer.
    command.add("clientftfid", client_transfer_id).add("name", name).add("size", size);
    command.add("cid", channel_id).add("cpw", password);
    return command.add("overwrite", overwrite).add("resume", resume).add("proto", protocol);
}

ParameterBuilder create_servermessage_ftinitdownload(std::uint16_t client_transfer_id, StringRef name,
                                                     std::uint64_t channel_id, StringRef password,
                                                     std::uint64_t seek_position, std::uint64_t protocol) {
    ParameterBuilder command("ftinitdownload");
    command.add("clientftfid", client_transfer_id).add("name", name).add("cid", channel_id).add("cpw", password);
    return command.add("seekpos", seek_position).add("proto", protocol);
}

ParameterBuilder create_servermessage_ftgetfilelist(std::uint64_t channel_id, StringRef password, StringRef path,
                                                    const std::optional<std::string>& return_code) {
    ParameterBuilder command("ftgetfilelist");
    command.add("cid", channel_id).add("cpw", password).add("path", path);
    // Without a return code the parameter is left out altogether, which differs from sending an
    // empty one.
    if (return_code) command.add("return_code", *return_code);
    return command;
}

ParameterBuilder create_servermessage_ftgetfileinfo() {
    return ParameterBuilder("ftgetfileinfo");
}

// Each file carries its own channel and password, so one command can ask about files in several
// channels. The set is closed after the name, which leaves the builder ready for the next file.
void append_servermessage_ftgetfileinfo(ParameterBuilder& command, std::uint64_t channel_id, StringRef password,
                                        StringRef name) {
    command.add("cid", channel_id).add("cpw", password).add("name", name).nextParameterSet();
}

// The three arrays run in parallel and must hold at least count entries each. Entry i of each
// makes up set i; a count of zero or less adds nothing.
void append_array_servermessage_ftgetfileinfo(ParameterBuilder& command, int count, const std::uint64_t* channel_ids,
                                              const char* const* passwords, const char* const* names) {
    for (int i = 0; i < count; ++i) append_servermessage_ftgetfileinfo(command, channel_ids[i], passwords[i], names[i]);
}

// The channel and password are written once, before any name, and so share the first set with the
// first file. For the files a and b the sets are cid, cpw, name=a and then name=b. All the files
// therefore come from one channel.
ParameterBuilder create_servermessage_ftdeletefile(std::uint64_t channel_id, StringRef password) {
    return ParameterBuilder("ftdeletefile").add("cid", channel_id).add("cpw", password);
}

void append_servermessage_ftdeletefile(ParameterBuilder& command, StringRef name) {
    command.add("name", name).nextParameterSet();
}

void append_array_servermessage_ftdeletefile(ParameterBuilder& command, int count, const char* const* names) {
    for (int i = 0; i < count; ++i) append_servermessage_ftdeletefile(command, names[i]);
}

ParameterBuilder create_servermessage_ftcreatedir(std::uint64_t channel_id, StringRef password, StringRef folder) {
    return ParameterBuilder("ftcreatedir").add("cid", channel_id).add("cpw", password).add("dirname", folder);
}

// The target channel and its password are optional independently of each other. With neither, the
// command names just the one channel and the change from the old to the new name.
ParameterBuilder create_servermessage_ftrenamefile(std::uint64_t channel_id, StringRef password,
                                                   std::optional<std::uint64_t> target_channel_id,
                                                   const std::optional<std::string>& target_password,
                                                   StringRef old_name, StringRef new_name) {
    ParameterBuilder command("ftrenamefile");
    command.add("cid", channel_id).add("cpw", password);
    if (target_channel_id) command.add("tcid", *target_channel_id);
    if (target_password) command.add("tcpw", *target_password);
    return command.add("oldname", old_name).add("newname", new_name);
}

ParameterBuilder create_servermessage_ftlist() {
    return ParameterBuilder("ftlist");
}

} // namespace com::zentravox::clientlib
