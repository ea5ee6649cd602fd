#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/properties/variables_prototype.hpp"
#include "server/webrtc/json/table_lookup.hpp"

// How the names and values of the text protocol appear in the JSON that web clients receive.

namespace com::zentravox::server::webrtc {

/// From a notification's name to its "type".
extern const std::span<const Rename> event_type_table;

/// A notification whose parameter sets become an array.
struct List_Parameters {
    std::string_view name;
    std::span<const std::string_view> top_level; ///< The parameters that stay outside the array.
    std::string_view array_member;
};

extern const std::span<const List_Parameters> list_parameter_table;

/// A parameter that is no property.
struct Parameter_Rename {
    std::string_view name;
    std::string_view json_name;
    VariableType type;
};

extern const std::span<const Parameter_Rename> parameter_rename_table;

enum class Property_Kind { none, client, channel, virtual_server, connection, server_connection };

struct Property_Kind_Row {
    std::string_view name;
    Property_Kind kind;
    const VariablesPrototype& (*properties)();
    std::span<const std::size_t> never_sent;
    std::span<const std::size_t> booleans; ///< Integers that are sent as booleans.
};

extern const std::span<const Property_Kind_Row> property_kind_table;

/// A property whose protocol name runs words together.
struct Name_Override {
    Property_Kind kind;
    std::size_t index;
    std::string_view json_name;
};

extern const std::span<const Name_Override> property_name_overrides;

} // namespace com::zentravox::server::webrtc
