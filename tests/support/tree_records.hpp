#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/properties/property_tables.hpp"
#include "common/properties/variables.hpp"

namespace com::zentravox::test {

/// A record in which exactly the properties of a parameter text are set.
inline Variables record_of(const VariablesPrototype& table, const std::string& parameters) {
    Variables record(table);
    EXPECT_EQ(record.parsString(parameters, vf_all), Error::ok) << parameters;
    return record;
}

inline Variables channel_changes(const std::string& parameters) {
    return record_of(registeredChannelVariables(), parameters);
}

inline Variables client_changes(const std::string& parameters) {
    return record_of(registeredClientVariables(), parameters);
}

/// The properties of a new channel, which is temporary unless `parameters` say otherwise.
inline Variables channel_named(const std::string& name, const std::string& parameters = {}) {
    auto record = channel_changes("channel_unique_identifier=unique " + parameters);
    record.setVariableAsString(CHANNEL_NAME, name);
    return record;
}

inline Variables client_named(const std::string& nickname, const std::string& parameters = {}) {
    auto record = client_changes(parameters);
    record.setVariableAsString(CLIENT_NICKNAME, nickname);
    return record;
}

} // namespace com::zentravox::test
