#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/properties/variables.hpp"

// A record's properties by an index that came from the host, in the type of the host's choice.

namespace com::zentravox::client {

template <class Value>
Error read_property(const Variables& record, std::size_t index, Value& value) {
    if (!record.prototype().is_registered(index)) return Error::invalid_parameter;
    Error error;
    if constexpr (std::same_as<Value, int>) {
        value = record.getVariableAsInt(index, &error);
    } else if constexpr (std::same_as<Value, std::uint64_t>) {
        value = record.getVariableAsUInt64(index, &error);
    } else if constexpr (std::floating_point<Value>) {
        value = static_cast<Value>(record.getVariableAsDouble(index, &error));
    } else {
        value = record.getVariableAsString(index, &error);
    }
    return error;
}

template <class Value>
Error write_property(Variables& record, std::size_t index, const Value& value) {
    if (!record.prototype().is_registered(index)) return Error::invalid_parameter;
    if constexpr (std::same_as<Value, int>) {
        record.setVariableAsInt(index, value);
    } else if constexpr (std::same_as<Value, std::uint64_t>) {
        record.setVariableAsUInt64(index, value);
    } else if constexpr (std::same_as<Value, double>) {
        record.setVariableAsDouble(index, value);
    } else {
        return record.setVariableAsString(index, value);
    }
    return Error::ok;
}

/// Copies a value, whether it is set or not, between two records of one table.
inline void copy_property(const Variables& from, Variables& to, std::size_t index) {
    to.setVariableAsString(index, from.getVariableAsString(index));
}

} // namespace com::zentravox::client
