#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/commands/parameter_builder.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::clientlib {

/// What halting or starting a transfer came to, with all that is needed to have the server stop it too.
struct Stop_Info {
    Error error;
    std::uint16_t server_transfer_id = 0; ///< 0 until the server has announced the transfer.
    bool halted = false;
    bool delete_file = false;
    std::optional<std::string> return_code{};
    std::uint64_t server_id = 0; ///< The handler of the transfer, whose server is to be told.
};

inline ParameterBuilder create_servermessage_ftstop(std::uint16_t server_transfer_id,
                                                    std::optional<std::uint16_t> client_transfer_id, bool delete_file) {
    ParameterBuilder command("ftstop");
    command.add("serverftfid", server_transfer_id);
    if (client_transfer_id) command.add("clientftfid", *client_transfer_id);
    command.add("delete", delete_file);
    return command;
}

} // namespace com::zentravox::clientlib
