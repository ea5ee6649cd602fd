#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/properties/variables.hpp"

namespace com::zentravox {

/// The number of code points, or nothing for a text that is not UTF-8.
std::optional<std::size_t> count_characters(const std::string& text);

/// @name Cleaning a text property, if it is set
/// @{

/// Removes control characters, and white space at both ends. Invalid UTF-8 is left for validation to refuse.
void clean_name(Variables& changes, std::size_t index);

/// Removes control characters. Invalid UTF-8 empties the text.
void clean_line(Variables& changes, std::size_t index);

/// The same, but line breaks and tabs stay.
void clean_paragraphs(Variables& changes, std::size_t index);
/// @}

} // namespace com::zentravox
