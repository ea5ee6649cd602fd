#include "common/commands/parameter_parser.hpp"

#include <algorithm>

#include "strings/utils.hpp"

namespace com::zentravox {
namespace {

using strings::TrimOptions;
using strings::Utils;

bool is_separator(char character) {
    return character == ' ' || character == '|';
}

bool is_true(StringRef value) {
    return value == "1" || value == "true" || value == "TRUE";
}

bool is_set_flag(StringRef escaped) {
    const std::string value = ParameterStrings::unEscapeString(escaped);
    return value.empty() || is_true(value);
}

} // namespace

/// A parsed text. It never changes or moves, so the views into it hold for as long as a parser shares it.
struct ParameterParser::Command {
    explicit Command(StringRef input);
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void add_param(StringRef item);

    const std::string text;
    std::vector<Param> params;
    std::vector<MultiParamData> sets;
};

ParameterParser::Command::Command(StringRef input)
    : text(Utils::trim_ref(Utils::trim_ref(input, TrimOptions::start, "\r\n "), TrimOptions::end, "\r\n |")) {
    constexpr std::size_t usual_param_count = 8;
    params.reserve(usual_param_count);

    const char* const end = text.data() + text.size();
    bool starts_set = true;
    for (const char* position = text.data(); position != end;) {
        const char* const item = std::find_if_not(position, end, is_separator);
        position = std::find_if(item, end, is_separator);

        if (starts_set) sets.push_back({StringRef(item, 0), params.size(), 0});
        add_param({item, position});
        MultiParamData& set = sets.back();
        set.text = {set.text.data(), position};
        ++set.paramCount;

        // Only a bar that touches an item divides sets.
        starts_set = position != end && *position == '|';
    }
}

void ParameterParser::Command::add_param(StringRef item) {
    const std::size_t equals = item.find('=');
    params.push_back({item.substr(0, equals), equals == npos ? StringRef() : item.substr(equals + 1)});
}

bool ParameterParser::setParameters(StringRef text) {
    m_command = std::make_shared<const Command>(text);
    m_range = {m_command->text, 0, m_command->params.size()};
    m_lastError = Error::ok;
    return true;
}

ParameterParser::Param ParameterParser::param(std::size_t index) const {
    return m_command && index < m_range.paramCount ? m_command->params[m_range.firstParamIndex + index] : Param{};
}

StringRef ParameterParser::getUnescapedParamValue(std::size_t index) const {
    m_lastError = Error::ok;
    return param(index).value;
}

std::string ParameterParser::getParamValue(std::size_t index) const {
    return ParameterStrings::unEscapeString(getUnescapedParamValue(index));
}

std::string ParameterParser::getParam(std::size_t index) const {
    const auto [ident, value] = param(index);
    return ParameterStrings::unEscapeString(value.data() ? StringRef(ident.data(), value.data() + value.size())
                                                         : ident);
}

bool ParameterParser::isParamValueBool(std::size_t index) const {
    const auto [ident, value] = param(index);
    return !ident.empty() && is_set_flag(value);
}

bool ParameterParser::isParamValueBoolNeg(std::size_t index) const {
    const auto [ident, value] = param(index);
    return ident.empty() || is_set_flag(value);
}

std::size_t ParameterParser::getParamIndex(StringRef name, Hint hint) const {
    const std::size_t count = getParamCount();
    std::size_t index = hint.position();
    for (std::size_t tried = 0; tried < count; ++tried, ++index) {
        if (index >= count) index = 0;
        if (param(index).ident == name) {
            hint.move_to(index + 1);
            return index;
        }
    }
    return npos;
}

bool ParameterParser::existsParam(StringRef name, Hint hint) const {
    const std::size_t index = getParamIndex(name, hint);
    if (index == npos) return false;
    hint.move_to(index);
    return true;
}

std::optional<bool> ParameterParser::read_flag(StringRef name, Hint hint) const {
    const std::size_t index = getParamIndex(name, hint);
    if (index == npos) return std::nullopt;
    hint.move_to(index);
    return is_set_flag(getUnescapedParamValue(index));
}

std::optional<StringRef> ParameterParser::getOptionalUnescapedParamValue(StringRef name, Hint hint) const {
    m_lastError = Error::ok;
    const std::size_t index = getParamIndex(name, hint);
    return index == npos ? std::nullopt : std::optional(param(index).value);
}

StringRef ParameterParser::getUnescapedParamValue(StringRef name, Hint hint) const {
    const auto value = getOptionalUnescapedParamValue(name, hint);
    if (!value) m_lastError = Error::parameter_not_found;
    return value.value_or(StringRef());
}

std::optional<bool> ParameterParser::parse_bool(StringRef escaped) {
    const std::string value = ParameterStrings::unEscapeString(escaped);
    if (is_true(value)) return true;
    if (value == "0" || value == "false" || value == "FALSE") return false;
    return std::nullopt;
}

void MultiParameterParser::parse(const ParameterParser& command) {
    std::vector<ParameterParser> sets;
    if (command.m_command) {
        const std::size_t first = command.m_range.firstParamIndex;
        for (const auto& range : command.m_command->sets) {
            if (range.firstParamIndex < first || range.firstParamIndex >= first + command.getParamCount()) continue;
            ParameterParser& set = sets.emplace_back();
            set.m_command = command.m_command;
            set.m_range = range;
        }
    }
    m_sets = std::move(sets);
    m_next = 0;
}

bool MultiParameterParser::setMultiParameters(const ParameterParser& command) {
    parse(command);
    return true;
}

} // namespace com::zentravox
