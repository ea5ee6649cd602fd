#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/webrtc/json/mapping_tables.hpp"

namespace com::zentravox::server::webrtc {

using Json = nlohmann::json;

template <std::integral T>
struct Leading_Number {
    T value = 0;
    bool is_whole_text = false;
};

/// The decimal number at the front of a text, after any white space; nothing if there is none, or it is out of range.
template <std::integral T>
std::optional<Leading_Number<T>> read_leading_number(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return Leading_Number<T>{value, end == text.data() + text.size()};
}

/// A property's name in camel case and without its prefix. An empty `name` is looked up by the index.
std::string json_property_name(Property_Kind kind, std::size_t index, std::string_view name);

/// Gives a protocol text its JSON type. Numbers that JavaScript could not hold exactly stay texts.
Json cast_signle_json_prop(const Json& value, VariableType type, std::size_t index = 0,
                           std::span<const std::size_t> booleans = {});

struct Conversion {
    bool with_kinds = false;   ///< Properties go into the members "client", "channel" and "virtualserver".
    bool keep_unknown = false; ///< Unknown parameters go into `main` as they are, and not into `rest`.
    bool descend = false;      ///< Objects and arrays of objects are converted too.
};

struct Property_Object {
    Json main;
    Json rest;
};

/// Renames and types an object of protocol parameters.
Property_Object to_property_object(const Json& input, Conversion conversion);

} // namespace com::zentravox::server::webrtc
