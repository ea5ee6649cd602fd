#pragma once

#include <cstddef>
#include <string>

#include "common/chanclients/ids.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

namespace detail {

inline Error read_from(const ParameterParser&, std::size_t) {
    return Error::ok;
}

Error read_from(const ParameterParser& command, std::size_t position, StringRef name, auto& value, auto&&... rest) {
    if (auto error = command.get(name, value, position)) return error;
    return read_from(command, position, rest...);
}

} // namespace detail

/// Reads parameters up to the first that fails; a `std::optional` may be absent. In the server's order it is one pass.
///
///     read_parameters(command, "cid", channel, "cpid", parent)
Error read_parameters(const ParameterParser& command, auto&&... names_and_values) {
    return detail::read_from(command, 0, names_and_values...);
}

/// Who caused what a notification tells. ID 0 is the server, which has no unique identifier.
struct InvokerData {
    ClientID id = 0;
    std::string name;
    std::string unique_identifier;
};

inline Error parseInvokerBlock(const ParameterParser& command, InvokerData& invoker) {
    if (auto error = read_parameters(command, "invokerid", invoker.id, "invokername", invoker.name)) return error;
    return invoker.id == 0 ? Error::ok : command.get("invokeruid", invoker.unique_identifier);
}

} // namespace com::zentravox::client
