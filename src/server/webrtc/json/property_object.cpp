#include "server/webrtc/json/property_object.hpp"

#include <array>
#include <stdexcept>

#include "common/properties/property_tables.hpp"
#include "log/log.hpp"
#include "strings/utils.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

/// By `Property_Kind`.
constexpr auto prefixes =
    std::to_array<std::string_view>({"", "client_", "channel_", "virtualserver_", "connection_", "connection_"});

const VariablesPrototype& properties_of(Property_Kind kind) {
    if (kind == Property_Kind::none) throw std::invalid_argument("Cannot call with invalid property kind");
    const auto row = std::ranges::find(property_kind_table, kind, &Property_Kind_Row::kind);
    return row != property_kind_table.end() ? row->properties() : registeredConnectionVariables(Role::server);
}

std::string camel_case(std::string_view snake_case) {
    constexpr char case_step = 'a' - 'A';
    std::string name;
    for (const std::string_view word : strings::Utils::split_ref(snake_case, '_', strings::SplitOptions::skip_empty)) {
        const bool is_raised = !name.empty() && word.front() >= 'a' && word.front() <= 'z';
        name += is_raised ? static_cast<char>(word.front() - case_step) : word.front();
        name += word.substr(1);
    }
    return name;
}

bool holds(std::span<const std::size_t> indices, std::size_t index) {
    return std::ranges::find(indices, index) != indices.end();
}

template <class T>
Leading_Number<T> number_of(const Json& value) {
    const auto& text = value.get_ref<const std::string&>();
    if (std::is_unsigned_v<T> && text.find('-') != text.npos) return {};
    return read_leading_number<T>(text).value_or(Leading_Number<T>());
}

Json cast(const Json& value, VariableType type, bool as_boolean) {
    const auto number_or_boolean = [&](auto number) { return as_boolean ? Json(number == 1) : Json(number); };
    switch (type) {
        case vt_int: return number_or_boolean(number_of<std::int32_t>(value).value);
        case vt_uint: return number_or_boolean(number_of<std::uint64_t>(value).value);
        case vt_bool: return number_of<std::uint64_t>(value).value == 1;
        case vt_uint64: {
            if (!as_boolean) return value;
            const auto [number, is_whole_text] = number_of<std::uint64_t>(value);
            return is_whole_text && number == 1;
        }
        default: return value;
    }
}

/// False if the name is that of no property.
bool store_property(Json& main, const std::string& name, const Json& value, bool with_kinds) {
    for (const Property_Kind_Row& row : property_kind_table) {
        const std::size_t index = row.properties().getVariableIndex(name);
        if (index == VariablesPrototype::npos) continue;
        if (holds(row.never_sent, index)) return true;

        const VariableType type = row.properties().defaults()[index].type();
        Json& target = with_kinds ? main[row.name] : main;
        target.emplace(json_property_name(row.kind, index, name),
                       cast_signle_json_prop(value, type, index, row.booleans));
        return true;
    }
    return false;
}

/// The depth is that of a collected notification, two levels at most, and never a browser's choice.
Json convert_nested(const Json& value, bool with_kinds) {
    const Conversion conversion{.with_kinds = with_kinds, .keep_unknown = true, .descend = true};
    if (value.is_object()) return to_property_object(value, conversion).main;
    Json converted = Json::array();
    for (const Json& element : value) converted.push_back(to_property_object(element, conversion).main);
    return converted;
}

void convert_member(Property_Object& result, const std::string& name, const Json& value, Conversion conversion) {
    if (conversion.descend && value.is_structured()) {
        result.main.emplace(name, convert_nested(value, conversion.with_kinds));
    } else if (store_property(result.main, name, value, conversion.with_kinds)) {
        return;
    } else if (const Parameter_Rename* row = find_row(parameter_rename_table, name)) {
        result.main.emplace(row->json_name, cast_signle_json_prop(value, row->type));
    } else {
        (conversion.keep_unknown ? result.main : result.rest).emplace(name, value);
    }
}

} // namespace

std::string json_property_name(Property_Kind kind, std::size_t index, std::string_view name) {
    for (const Name_Override& row : property_name_overrides) {
        if (row.kind == kind && row.index == index) return std::string(row.json_name);
    }
    if (name.empty()) name = properties_of(kind).getVariableName(index);
    return camel_case(name.substr(prefixes.at(static_cast<std::size_t>(kind)).size()));
}

Json cast_signle_json_prop(const Json& value, VariableType type, std::size_t index,
                           std::span<const std::size_t> booleans) {
    try {
        return cast(value, type, holds(booleans, index));
    } catch (const Json::exception& failure) {
        logger.warning("cast_signle_json_prop - ", failure.what());
        return nullptr;
    }
}

Property_Object to_property_object(const Json& input, Conversion conversion) {
    Property_Object result{Json::object(), Json::object()};
    if (conversion.with_kinds) {
        for (const Property_Kind_Row& row : property_kind_table) result.main[row.name] = Json::object();
    }
    if (!input.is_object()) return result;
    try {
        for (const auto& [name, value] : input.get_ref<const Json::object_t&>())
            convert_member(result, name, value, conversion);
        return result;
    } catch (const std::exception& failure) {
        logger.warning("to_property_object - ", failure.what());
        return {};
    }
}

} // namespace com::zentravox::server::webrtc
