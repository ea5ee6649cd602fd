#include "common/chanclients/text_properties.hpp"

#include <system_error>

#include "common/text/string_helper.hpp"
#include "strings/utf8.hpp"

namespace com::zentravox {
namespace {

Error remove_control_characters(std::string& text, bool single_line) {
    return StringHelper::filterOutEvilCharacters(text, single_line, single_line, false);
}

void clean_text(Variables& changes, std::size_t index, bool single_line) {
    if (!changes.isVariableSet(index)) return;
    auto text = changes.getVariableAsString(index);
    if (remove_control_characters(text, single_line)) text.clear();
    changes.setVariableAsString(index, text);
}

} // namespace

std::optional<std::size_t> count_characters(const std::string& text) {
    std::error_code error;
    const auto count = strings::Utf8::get_character_count_from_utf8_string(text, error);
    return error ? std::nullopt : std::optional<std::size_t>(count);
}

void clean_name(Variables& changes, std::size_t index) {
    if (!changes.isVariableSet(index)) return;
    auto name = changes.getVariableAsString(index);
    remove_control_characters(name, true);
    StringHelper::unicodeEnabledStripWhiteSpaceLeftAndRight(name);
    changes.setVariableAsString(index, name);
}

void clean_line(Variables& changes, std::size_t index) {
    clean_text(changes, index, true);
}

void clean_paragraphs(Variables& changes, std::size_t index) {
    clean_text(changes, index, false);
}

} // namespace com::zentravox
