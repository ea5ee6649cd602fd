#include <algorithm>
#include <utility>

#include "common/text/string_helper.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr std::size_t npos = StringRef::npos;

/// The next semicolon outside a literal.
std::size_t find_end_of_statement(StringRef script, std::size_t position) {
    while ((position = script.find_first_of("';", position)) != npos && script[position] != ';') {
        const std::size_t closing = script.find('\'', position + 1);
        if (closing == npos) Log::critical(concat("Invalid SQL string detected: ", script), StringHelper::log_channel);
        position = closing + 1;
    }
    return position;
}

} // namespace

std::string StringHelper::convertstring(StringRef text) {
    return stringReplace("'", "''", text);
}

std::string StringHelper::unconvertstring(StringRef text) {
    return stringReplace("''", "'", text);
}

StringRef StringHelper::unconvertstring(StringRef text, char* buffer) {
    if (text.find("''") == npos) return text;
    return {buffer, unconvertstring(text).copy(buffer, text.size())};
}

std::string StringHelper::getNextSQLCommand(StringRef script, std::size_t& position) {
    const std::size_t start = std::min(std::exchange(position, npos), script.size());
    const std::size_t semicolon = find_end_of_statement(script, start);
    if (semicolon == npos) return std::string(script.substr(start));

    const StringRef statement = script.substr(start, semicolon + 1 - start);
    if (statement.size() != script.size()) position = semicolon + 1;
    return std::string(statement);
}

} // namespace com::zentravox
