#pragma once

#include <string_view>

#include "common/commands/parameter_builder.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::server::net {

/// The command that tells a client the outcome of a request.
inline ParameterBuilder error_reply(Error error, std::string_view detail = {}) {
    ParameterBuilder reply("error");
    reply.add("id", error.code()).add("msg", error.message());
    if (!detail.empty()) reply.add("extra_msg", detail);
    return reply;
}

} // namespace com::zentravox::server::net
