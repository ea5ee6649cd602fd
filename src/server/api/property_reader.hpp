#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/properties/variables.hpp"
#include "server/api/host_memory.hpp"

namespace com::zentravox::server::api {

/// The body of a getter: reads a property of the record that the frame finds, as the type of the host's result.
template <class Result>
auto read_property(std::size_t index, Result* result) {
    return [=](const Variables& record) {
        if (!record.prototype().is_registered(index)) return Error::invalid_parameter;
        Error error;
        if constexpr (std::is_same_v<Result, char*>) {
            c_api::hand_out(record.getVariableAsString(index), result);
        } else if constexpr (std::is_same_v<Result, int>) {
            *result = record.getVariableAsInt(index, &error);
        } else {
            *result = record.getVariableAsUInt64(index, &error);
        }
        return error;
    };
}

} // namespace com::zentravox::server::api
