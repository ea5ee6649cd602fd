#pragma once

#include <string_view>
#include <vector>

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// A client's command, as its handler gets it.
class Command : public ParameterParser {
public:
    Command(std::string_view text, ClientID from) : ParameterParser(text), sender(from) {}

    /// Reads the parameter that each of the command's sets must have.
    template <class Value>
    Error get_from_each_set(std::string_view name, std::vector<Value>& values) const {
        for (const ParameterParser& set : MultiParameterParser(*this)) {
            if (auto error = set.get(name, values.emplace_back())) return error;
        }
        return values.empty() ? Error::invalid_parameter : Error::ok;
    }

    /// Reads a parameter that may be absent, and then leaves `value` as it is.
    template <class Value>
    Error get_if_given(std::string_view name, Value& value) const {
        return existsParam(name) ? get(name, value) : Error::ok;
    }

    const ClientID sender;
};

/// Reads its parameters and calls one operation. It runs under the lock of a server that is online, and its result is
/// the sender's reply.
using Command_Handler = Error(Server_Context& server, const Command& command);

} // namespace com::zentravox::server
