#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/commands/parameter_strings.hpp"
#include "common/errors/error.hpp"
#include "strings/number.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox {

/// Reads a command, or one parameter set of it. Every text parses; the command's name is parameter 0, and a parser of
/// a whole command sees the parameters of all its sets. Copies are cheap, and share the text.
///
///     std::uint64_t channel_id = 0;
///     if (auto error = command.get("cid", channel_id)) return error;
///
/// The getters leave their outcome in `getLastError`, so two threads need a copy each even to read.
class ParameterParser {
public:
    static constexpr std::size_t npos = StringRef::npos;

    /// Where a search by name starts; it wraps round. A variable passed here is moved behind each match, so that
    /// reading in the order of writing costs one comparison a parameter. Without one the search starts at the front.
    class Hint {
    public:
        Hint() : m_position(nullptr) {}
        Hint(std::size_t& position) : m_position(&position) {}

        std::size_t position() const { return m_position ? *m_position : 0; }
        void move_to(std::size_t position) const {
            if (m_position) *m_position = position;
        }

    private:
        std::size_t* m_position;
    };

    ParameterParser() = default;
    explicit ParameterParser(StringRef text) { setParameters(text); }

    /// Copies and parses the text in place of the present one. Always true.
    bool setParameters(StringRef text);
    void clearParameters() { *this = {}; }

    /// The covered text, still escaped, with the command's name.
    std::string getParamString() const { return std::string(m_range.text); }
    std::size_t getParamCount() const { return m_range.paramCount; }
    StringRef command_name() const { return getParamIdentRef(0); }

    /// By position. A position beyond the count reads as an empty parameter.
    StringRef getParamIdentRef(std::size_t index) const { return param(index).ident; }
    StringRef getUnescapedParamValue(std::size_t index) const;
    std::string getParamValue(std::size_t index) const;
    std::string getParam(std::size_t index) const;
    bool isParamValueBool(std::size_t index) const;
    bool isParamValueBoolNeg(std::size_t index) const;

    std::size_t getParamIndex(StringRef name, Hint hint = {}) const;
    /// Leaves the hint at the match, ready for a getter.
    bool existsParam(StringRef name, Hint hint = {}) const;

    /// Reads a string, bool, number or enumerator (unchecked), which on failure becomes empty or 0.
    /// @return `parameter_not_found` or `convert_error`.
    template <class T>
    Error get(StringRef name, T& value, Hint hint = {}) const {
        value = read<T>(name, hint);
        return m_lastError;
    }

    /// Reads a parameter that may be absent, so that the only failure is `convert_error`.
    template <class T>
    Error get(StringRef name, std::optional<T>& value, Hint hint = {}) const {
        value = read_optional<T>(name, hint);
        return m_lastError;
    }

    /// The value, if it is there and converts.
    template <class T>
    std::optional<T> find(StringRef name, Hint hint = {}) const {
        T value = read<T>(name, hint);
        return m_lastError ? std::nullopt : std::optional(std::move(value));
    }

    /// The outcome of the last getter.
    Error getLastError() const { return m_lastError; }

    /// The value as it stands in the text: this getter does not unescape.
    StringRef getUnescapedParamValue(StringRef name, Hint hint = {}) const;
    std::string getParamValue(StringRef name, Hint hint = {}) const { return read<std::string>(name, hint); }
    std::uint16_t getParamValueID(StringRef name, Hint hint = {}) const { return read<std::uint16_t>(name, hint); }
    unsigned getParamValueUInt(StringRef name, Hint hint = {}) const { return read<unsigned>(name, hint); }
    int getParamValueInt(StringRef name, Hint hint = {}) const { return read<int>(name, hint); }
    std::uint64_t getParamValueUInt64(StringRef name, Hint hint = {}) const { return read<std::uint64_t>(name, hint); }
    double getParamValueDouble(StringRef name, Hint hint = {}) const { return read<double>(name, hint); }
    float getParamValueFloat(StringRef name, Hint hint = {}) const { return read<float>(name, hint); }
    bool getParamValueBool(StringRef name, Hint hint = {}) const { return read<bool>(name, hint); }

    /// Whether the parameter is a bare flag or true. An absent one is false for the first and true for the second.
    bool isParamValueBool(StringRef name, Hint hint = {}) const { return read_flag(name, hint).value_or(false); }
    bool isParamValueBoolNeg(StringRef name, Hint hint = {}) const { return read_flag(name, hint).value_or(true); }

    /// Nothing, and no error, for an absent parameter. One that does not convert gives 0 and `convert_error`.
    std::optional<StringRef> getOptionalUnescapedParamValue(StringRef name, Hint hint = {}) const;
    std::optional<std::string> getOptionalParamValue(StringRef name, Hint hint = {}) const {
        return read_optional<std::string>(name, hint);
    }
    std::optional<std::uint16_t> getOptionalParamValueID(StringRef name) const {
        return read_optional<std::uint16_t>(name);
    }
    std::optional<unsigned> getOptionalParamValueUInt(StringRef name) const { return read_optional<unsigned>(name); }
    std::optional<int> getOptionalParamValueInt(StringRef name) const { return read_optional<int>(name); }
    std::optional<std::uint64_t> getOptionalParamValueUInt64(StringRef name) const {
        return read_optional<std::uint64_t>(name);
    }
    std::optional<double> getOptionalParamValueDouble(StringRef name) const { return read_optional<double>(name); }
    std::optional<float> getOptionalParamValueFloat(StringRef name) const { return read_optional<float>(name); }
    std::optional<bool> getOptionalParamValueBool(StringRef name) const { return read_optional<bool>(name); }

private:
    friend class MultiParameterParser;

    struct Param {
        StringRef ident;
        StringRef value; ///< Null when the item has no '='.
    };

    struct MultiParamData {
        StringRef text;
        std::size_t firstParamIndex = 0;
        std::size_t paramCount = 0;
    };

    struct Command;

    Param param(std::size_t index) const;
    std::optional<bool> read_flag(StringRef name, Hint hint) const;
    static std::optional<bool> parse_bool(StringRef escaped);

    template <class T>
    static std::optional<T> convert(StringRef escaped) {
        if constexpr (std::is_same_v<T, std::string>) {
            return ParameterStrings::unEscapeString(escaped);
        } else if constexpr (std::is_same_v<T, bool>) {
            return parse_bool(escaped);
        } else if constexpr (std::is_enum_v<T>) {
            const auto number = convert<std::underlying_type_t<T>>(escaped);
            return number ? std::optional(static_cast<T>(*number)) : std::nullopt;
        } else {
            return strings::Number::parse<T>(escaped);
        }
    }

    template <class T>
    std::optional<T> read_optional(StringRef name, Hint hint = {}) const {
        const auto escaped = getOptionalUnescapedParamValue(name, hint);
        if (!escaped) return std::nullopt;
        if (auto value = convert<T>(*escaped)) return value;
        m_lastError = Error::convert_error;
        return T{};
    }

    template <class T>
    T read(StringRef name, Hint hint) const {
        if (auto value = read_optional<T>(name, hint)) return std::move(*value);
        m_lastError = Error::parameter_not_found;
        return T{};
    }

    std::shared_ptr<const Command> m_command;
    MultiParamData m_range;
    mutable Error m_lastError;
};

/// One parser for each parameter set of a command; the first also holds the command's name. They outlive the parser
/// that they came from. Take them one by one with `getNext`, or all with a range-for.
class MultiParameterParser {
public:
    MultiParameterParser() = default;
    explicit MultiParameterParser(const ParameterParser& command) { parse(command); }

    void parse(const ParameterParser& command);
    bool setMultiParameters(const ParameterParser& command);
    bool setMultiParameters(StringRef text) { return setMultiParameters(ParameterParser(text)); }

    std::size_t getParameterParserCount() const { return m_sets.size(); }
    /// Null after the last set.
    ParameterParser* getNext() { return m_next < m_sets.size() ? &m_sets[m_next++] : nullptr; }

    auto begin() const { return m_sets.begin(); }
    auto end() const { return m_sets.end(); }

private:
    std::vector<ParameterParser> m_sets;
    std::size_t m_next = 0;
};

} // namespace com::zentravox
