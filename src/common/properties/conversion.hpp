#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/properties/variable_item.hpp"

/// The conversions between the types of properties. No value given here may be of the type `vt_none`.
///
/// Integers convert by their bits, a double truncates and saturates, and only a text can fail.
namespace com::zentravox::conversion {

/// The value as any of the six types, or nothing for a text that is no such number.
template <typename Type>
std::optional<Type> read(const VariableItem::Value& value);

/// Stores `source` in the type that `target` has. False for a text that does not convert.
bool write(VariableItem::Value& target, const VariableItem::Value& source);
bool write_text(VariableItem::Value& target, std::string_view text);

} // namespace com::zentravox::conversion
